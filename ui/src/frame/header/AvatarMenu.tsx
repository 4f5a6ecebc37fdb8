import { useNavigate } from "react-router-dom";
import { LogOut, PlugZap } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { ROUTES } from "../navigation/routes";
import { avatarLetter } from "./header-format";
import { useMenuState } from "./use-dismiss";

export function AvatarMenu() {
  const active = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const logout = useAppStore((s) => s.logout);
  const navigate = useNavigate();
  const { open, root, close, toggle } = useMenuState();

  return (
    <div className="header-menu" ref={root}>
      <button
        type="button"
        className="avatar"
        aria-label="Account"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      >
        {avatarLetter(active?.username)}
      </button>
      {open && (
        <div className="popover popover--right avatar-menu" role="menu">
          {active ? (
            <>
              <div className="avatar-menu__who">
                <span className="avatar-menu__name">{active.name}</span>
                {active.username && <span className="avatar-menu__user">{active.username}</span>}
              </div>
              <div className="menu-separator" />
              <button
                type="button"
                role="menuitem"
                className="menu-item menu-item--danger"
                onClick={() => {
                  close();
                  logout();
                  navigate(ROUTES.settings);
                }}
              >
                <LogOut size={16} /> Sign Out
              </button>
            </>
          ) : (
            <p className="avatar-menu__none">
              <PlugZap size={16} /> Not connected
            </p>
          )}
        </div>
      )}
    </div>
  );
}
