import { useEffect, useState } from "react";
import { invoke, isInShell } from "./bridge";

export function App() {
  const [greeting, setGreeting] = useState<string>("");

  useEffect(() => {
    if (!isInShell()) return;
    invoke<string>("greet", { name: "there" }).then(setGreeting, () => setGreeting(""));
  }, []);

  return (
    <main className="app-root" data-testid="app-root">
      <div className="welcome">
        <img src="./logo.svg" alt="" width={72} height={72} />
        <h1>KestroIPT</h1>
        <p className="tagline">A beautiful IPTV app supporting XtremeCode and M3U playlists</p>
        {greeting && <p className="greeting" data-testid="greeting">{greeting}</p>}
      </div>
    </main>
  );
}
