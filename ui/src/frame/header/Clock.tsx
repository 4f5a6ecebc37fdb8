import { useEffect, useState } from "react";
import { formatClockDate, formatClockTime } from "./header-format";

export function Clock() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 10_000);
    return () => clearInterval(timer);
  }, []);
  return (
    <div className="header-clock" aria-live="off">
      <span className="header-clock__time">{formatClockTime(now)}</span>
      <span className="header-clock__date">{formatClockDate(now)}</span>
    </div>
  );
}
