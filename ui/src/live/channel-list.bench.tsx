// Opening a 20,000-channel category of a 100,000-channel source: the
// virtualised list against drawing every row, and the category's channels
// picked from the cached source. Run: bench/live-list/run.sh
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { bench, describe } from "vitest";
import { ChannelList, type ChannelListProps } from "./ChannelList";
import type { LiveChannel } from "./live-channel";
import { forgetCachedChannels, loadXtreamChannels, type LiveContentDeps } from "./live-content";
import { resetLiveViewCache } from "./live-view-cache";
import type { ChannelRecord, Playlist } from "../state/types";

// jsdom does no layout: give every element the size of a list column.
Object.defineProperty(Element.prototype, "clientHeight", { configurable: true, get: () => 800 });
Object.defineProperty(Element.prototype, "clientWidth", { configurable: true, get: () => 320 });

const SOURCE_SIZE = 100_000;
const CATEGORY_SIZE = 20_000;

const cached = Array.from({ length: SOURCE_SIZE }, (_, i) => ({
  stream_id: i + 1,
  name: `Channel ${i + 1} ${i % 7 === 0 ? "with a rather long name that wraps over two lines" : "HD"}`,
  category_id: i < CATEGORY_SIZE ? "1" : String(2 + (i % 40)),
  category_name: i < CATEGORY_SIZE ? "Big" : "Other",
  epg_channel_id: `ch${i}.tv`,
})) as unknown as ChannelRecord[];

const channels: LiveChannel[] = cached.slice(0, CATEGORY_SIZE).map((c) => ({
  id: String(c.stream_id),
  name: String(c.name),
  group: "Big",
  streamId: c.stream_id,
}));

const props: ChannelListProps = {
  width: 320,
  title: "Big",
  listKey: "1",
  channels,
  selectedId: null,
  compact: false,
  showNumbers: true,
  showLogos: false,
  search: "",
  loading: false,
  guideLoading: false,
  initialOffset: 0,
  isFavorite: () => false,
  programmeTitle: () => null,
  onSearch: () => {},
  onToggleCompact: () => {},
  onPlay: () => {},
  onToggleFavorite: () => {},
  onScroll: () => {},
  resize: { width: 320, min: 250, max: 600, startDrag: () => {}, setWidth: () => {} },
};

function PlainList({ list }: { list: LiveChannel[] }) {
  return (
    <div>
      {list.map((c, i) => (
        <div key={c.id} className="lt-row">
          <span className="lt-row__number">{i + 1}</span>
          <span className="lt-row__name">{c.name}</span>
          <button type="button">★</button>
        </div>
      ))}
    </div>
  );
}

function drawOnce(element: React.ReactElement): number {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const root = createRoot(host);
  flushSync(() => root.render(element));
  const rows = host.querySelectorAll(".lt-row").length;
  root.unmount();
  host.remove();
  return rows;
}

describe(`first rows of a ${CATEGORY_SIZE}-channel category`, () => {
  bench("virtualised channel list (ours)", () => {
    if (drawOnce(<ChannelList {...props} />) === 0) throw new Error("no rows drawn");
  });
  bench(
    "plain list drawing every row",
    () => {
      drawOnce(<PlainList list={channels} />);
    },
    { iterations: 5 },
  );
});

const playlist = { id: "big", name: "Big", type: "xtream" } as Playlist;
const deps = {
  loadCachedChannels: async () => cached,
  xtreamOf: () => ({ getLiveCategories: async () => [], getLiveStreams: async () => [] }),
  readM3USource: async () => ({ channels: [], groups: [] }),
  loadM3UPlaylist: async () => ({ channels: [], groups: [] }),
} satisfies LiveContentDeps;
const rules = {
  hiddenCategories: [],
  lockedCategories: [],
  parentalLocked: false,
  autoLoadNames: [],
  hiddenChannels: ["5", "6"],
};

describe(`picking the category from ${SOURCE_SIZE} cached channels`, () => {
  bench("channel cache path (ours)", async () => {
    resetLiveViewCache("big");
    forgetCachedChannels();
    const { channels: list } = await loadXtreamChannels(playlist, "1", deps, rules);
    if (list.length !== CATEGORY_SIZE - 2) throw new Error(`unexpected ${list.length}`);
  });
});
