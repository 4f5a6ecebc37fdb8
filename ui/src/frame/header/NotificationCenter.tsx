import { Bell, BellOff, Clock3, X } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { decodeDisplayText } from "../decode-display-text";
import { formatReminderTime, reminderCountdown } from "./header-format";
import { useMenuState } from "./use-dismiss";
import { usePendingReminders } from "./use-pending-reminders";

export function NotificationCenter() {
  const notifications = useAppStore((s) => s.notifications);
  const markRead = useAppStore((s) => s.markNotificationAsRead);
  const clearNotifications = useAppStore((s) => s.clearNotifications);
  const { reminders, remove } = usePendingReminders();
  const { open, root, toggle } = useMenuState();

  const unread = notifications.filter((n) => !n.read).length;
  const showDot = unread + reminders.length > 0;
  const now = Date.now();

  return (
    <div className="header-menu" ref={root}>
      <button
        type="button"
        className="icon-btn notify-btn"
        aria-label="Notifications"
        aria-expanded={open}
        onClick={toggle}
        data-testid="notifications-button"
      >
        <Bell size={19} />
        {showDot && <span className="notify-btn__dot" data-testid="notification-dot" />}
      </button>
      {open && (
        <div className="popover popover--right notify-panel" role="dialog" aria-label="Notifications">
          <div className="notify-panel__head">
            <h3>Notifications</h3>
            {notifications.length > 0 && (
              <button type="button" className="btn btn--ghost btn--small" onClick={clearNotifications}>
                Clear all
              </button>
            )}
          </div>
          <div className="notify-panel__list">
            {reminders.length > 0 && (
              <section>
                <p className="menu-heading">Program Reminders ({reminders.length})</p>
                {reminders.map((r) => (
                  <div key={r.id} className="notify-item notify-item--reminder">
                    <span className="notify-item__icon">
                      <Clock3 size={16} />
                    </span>
                    <div className="notify-item__body">
                      <p className="notify-item__title">{decodeDisplayText(r.programTitle)}</p>
                      <p className="notify-item__message">{r.channelName}</p>
                      <p className="notify-item__time">
                        {formatReminderTime(r.startTime)} · {reminderCountdown(r.startTime, now)}
                      </p>
                    </div>
                    <button
                      type="button"
                      className="icon-btn icon-btn--small notify-item__remove"
                      aria-label="Remove reminder"
                      title="Remove reminder"
                      onClick={() => void remove(r.id)}
                    >
                      <X size={15} />
                    </button>
                  </div>
                ))}
              </section>
            )}
            {notifications.length > 0 && (
              <section>
                {reminders.length > 0 && <p className="menu-heading">System Notifications</p>}
                {notifications.map((n) => (
                  <button
                    key={n.id}
                    type="button"
                    className={`notify-item notify-item--${n.type}${n.read ? "" : " notify-item--unread"}`}
                    onClick={() => markRead(n.id)}
                  >
                    <div className="notify-item__body">
                      <p className="notify-item__title">
                        {n.title}
                        {!n.read && <span className="notify-item__unread" aria-label="Unread" />}
                      </p>
                      <p className="notify-item__message">{n.message}</p>
                      <p className="notify-item__time">{new Date(n.timestamp).toLocaleString()}</p>
                    </div>
                  </button>
                ))}
              </section>
            )}
            {reminders.length === 0 && notifications.length === 0 && (
              <p className="notify-panel__empty">
                <BellOff size={22} />
                No notifications
              </p>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
