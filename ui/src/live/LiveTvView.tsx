// The Live TV view: categories, the channel list and the player. The hooks
// beside it load the content, the now and next, act on intents and keep the
// window modes; this view puts them together and draws.
import { useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Tv } from "lucide-react";
import { GuideChannelDialog } from "../components/guide-mapping/GuideChannelDialog";
import { readGuideAddress } from "../data/guide/guide-address";
import { ROUTES } from "../frame/navigation/routes";
import { useAppStore, useSettings } from "../state/app-store";
import { CategoryPanel } from "./CategoryPanel";
import { ChannelList } from "./ChannelList";
import { PlayerArea } from "./PlayerArea";
import { liveGuide, rowProgramme } from "./guide-access";
import { channelKeyOf, type LiveChannel } from "./live-channel";
import { liveViewCache } from "./live-view-cache";
import { MiniGuidePanel } from "./MiniGuide";
import { FAVORITES_ID, matchesSearch, miniGuideWindow, nextChannel, RECENT_ID } from "./selection-rules";
import { toggleFavoriteChannel, useChannelLibrary } from "./use-channel-library";
import { useChannelPlayback } from "./use-channel-playback";
import { useGuideChoice } from "./use-guide-choice";
import { useLiveContent } from "./use-live-content";
import { useLiveIntents } from "./use-live-intents";
import { useMiniGuide } from "./use-mini-guide";
import { useNowNext } from "./use-now-next";
import { useResizableWidth } from "../components/resize/use-resizable-width";
import { useWindowModes } from "./use-window-modes";
import { useZapping } from "./use-zapping";
import "./live-tv.css";

/** A row's programme title, read from the guide when the row is drawn. */
const programmeTitle = (channel: LiveChannel) =>
  rowProgramme(liveGuide().categoryCache(), channelKeyOf(channel as unknown as Record<string, unknown>), Date.now())
    ?.title ?? null;

export function LiveTvView() {
  const navigate = useNavigate();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const settings = useSettings();
  const updateSettings = useAppStore((s) => s.updateSettings);
  const lockedHidden = useAppStore((s) => !!s.parentalPin && s.isParentalLocked && s.lockedCategories.length > 0);
  const [categorySearch, setCategorySearch] = useState("");
  const [channelSearch, setChannelSearch] = useState("");
  const intentRunning = useRef(false);

  const categoryPanel = useResizableWidth("liveTVCategoryPanelWidth", 280, 180, 400);
  const sidebar = useResizableWidth("liveTVSidebarWidth", 320, 250, 600);
  const playerFocus = useRef(false);

  const library = useChannelLibrary(playlist?.id);
  const playback = useChannelPlayback(playlist);
  const content = useLiveContent(playlist, {
    favoriteCount: library.channelFavorites.length,
    intentRunning,
    selectFirst: playback.selectFirst,
  });
  const nowNext = useNowNext(playlist, playback.selectedChannel);
  const modes = useWindowModes(playback.catchUp ? () => void playback.backToLive() : undefined);
  useLiveIntents({
    playlist,
    loading: content.loading,
    categoryCount: content.categories.length,
    selectedChannel: playback.selectedChannel,
    shownChannels: content.shownChannels,
    channelFavorites: library.channelFavorites,
    channelHistory: library.channelHistory,
    intentRunning,
    ensureCategories: content.ensureCategories,
    selectCategory: content.selectCategory,
    playChannel: playback.playChannel,
    playCatchUp: playback.playCatchUp,
  });

  const { shownChannels } = content;
  const visibleChannels = useMemo(
    () => (channelSearch ? shownChannels.filter((c) => matchesSearch(c.name, channelSearch)) : shownChannels),
    [shownChannels, channelSearch],
  );

  const guideMappings = useAppStore((s) => (playlist ? s.guideMappings?.[playlist.id] : undefined));
  const miniChannels = useMemo(
    () => miniGuideWindow(shownChannels, playback.selectedChannel),
    [shownChannels, playback.selectedChannel],
  );
  const mini = useMiniGuide({
    open: modes.miniGuideOpen,
    channels: miniChannels,
    playlist,
    settings,
    manual: guideMappings,
    fetchGuide: readGuideAddress,
  });
  const guideChoice = useGuideChoice(playlist, mini.refresh);

  const [infoRequest, setInfoRequest] = useState(0);
  const zapping = useZapping({
    list: visibleChannels,
    selected: playback.selectedChannel,
    play: (channel) => void playback.playChannel(channel),
    showInfo: () => setInfoRequest((n) => n + 1),
    toggleMute: () => playback.playerRef.current?.toggleMute(),
  });

  if (!playlist) {
    return (
      <main className="lt-none">
        <Tv size={40} />
        <h2>No Playlist Configured</h2>
        <p>Add a playlist in Settings to watch Live TV</p>
        <button type="button" className="kp-btn kp-btn--primary" onClick={() => navigate(ROUTES.settings)}>
          Go to Settings
        </button>
      </main>
    );
  }

  const { selectedCategory, shownCategory } = content;
  const { selectedChannel } = playback;
  const listTitle =
    selectedCategory === FAVORITES_ID
      ? "⭐ Favorites"
      : selectedCategory === RECENT_ID
        ? "🕒 Recently Watched"
        : (content.categories.find((c) => c.id === selectedCategory)?.name ?? "Channels");

  return (
    <main className={`lt-view${modes.theater ? " lt-view--theater" : ""}`} data-testid="live-tv" aria-label="Live TV">
      <h1 className="visually-hidden">Live TV</h1>
      {!modes.theater && (
        <CategoryPanel
          width={categoryPanel.width}
          sourceName={playlist.name}
          sourceType={playlist.type}
          categories={content.categories}
          selected={selectedCategory}
          favoriteCount={library.channelFavorites.length}
          recentCount={library.channelHistory.length}
          search={categorySearch}
          loading={content.loading}
          error={content.error}
          onSearch={setCategorySearch}
          onSelect={(id) => {
            setChannelSearch("");
            content.selectCategory(id);
          }}
          onHome={() => navigate(ROUTES.home)}
          resize={categoryPanel.edge((x) => x)}
          lockedHidden={lockedHidden}
        />
      )}
      {!modes.theater && (
        <ChannelList
          width={sidebar.width}
          title={listTitle}
          listKey={shownCategory}
          channels={visibleChannels}
          selectedId={selectedChannel?.id ?? null}
          compact={settings.compactMode}
          showNumbers={settings.showChannelNumbers}
          showLogos={settings.showChannelLogos}
          sourceColor={playlist.color}
          search={channelSearch}
          loading={content.channelsLoading}
          guideLoading={content.guideLoading}
          initialOffset={liveViewCache.scrollPos.get(shownCategory) ?? 0}
          isFavorite={library.isFavorite}
          programmeTitle={programmeTitle}
          onSearch={setChannelSearch}
          onToggleCompact={() => updateSettings({ compactMode: !settings.compactMode })}
          onPlay={(c) => void playback.playChannel(c)}
          onToggleFavorite={toggleFavoriteChannel}
          onScroll={(offset) => shownCategory && liveViewCache.scrollPos.set(shownCategory, offset)}
          resize={sidebar.edge((x) => x - categoryPanel.width)}
        />
      )}
      <PlayerArea
        focusCarry={playerFocus}
        key={`${selectedChannel?.id ?? "none"}:${playback.catchUp?.start ?? "live"}:${playback.playerAttempt}`}
        channel={selectedChannel}
        address={selectedChannel ? playback.playingAddress(selectedChannel) : ""}
        catchUpTitle={playback.catchUp?.title}
        onBackToLive={() => void playback.backToLive()}
        autoplay={playback.autoplay}
        playerError={playback.playerError}
        theater={modes.theater}
        miniGuideOpen={modes.miniGuideOpen}
        alwaysOnTop={modes.alwaysOnTop}
        favorite={selectedChannel ? library.isFavorite(selectedChannel) : false}
        nowNext={nowNext}
        source={{ name: playlist.name, type: playlist.type }}
        playerRef={playback.playerRef}
        onPlayerError={playback.failed}
        onTryAgain={playback.tryAgain}
        onTryNative={() => void playback.openExternally()}
        onTryAnother={() => {
          const next = nextChannel(shownChannels, selectedChannel);
          if (next) void playback.playChannel(next);
        }}
        onClose={playback.close}
        onToggleTheater={modes.toggleTheater}
        onShowChannelList={modes.showChannelList}
        onOpenExternal={() => void playback.openExternally()}
        onToggleFavorite={() => selectedChannel && toggleFavoriteChannel(selectedChannel)}
        onToggleAlwaysOnTop={modes.toggleAlwaysOnTop}
        onToggleMiniGuide={modes.toggleMiniGuide}
        miniGuide={
          <MiniGuidePanel
            channels={miniChannels}
            current={selectedChannel}
            programmes={mini.programmes}
            loading={mini.loading}
            refreshing={mini.refreshing}
            loaded={mini.loaded}
            status={mini.status}
            now={mini.now}
            onRefresh={mini.refresh}
            onClose={modes.toggleMiniGuide}
            onPlay={(c) => void playback.playChannel(c)}
            onCatchUp={(c, programme) => void playback.playCatchUp(c, programme)}
            onChooseGuide={guideChoice.open}
            isMapped={(c) => !!guideMappings?.[channelKeyOf(c as unknown as Record<string, unknown>)]}
          />
        }
        infoRequest={infoRequest}
        zapText={zapping.digits || zapping.notice}
        lastChannelName={zapping.lastChannel?.name}
        onLastChannel={zapping.playLast}
        onMediaNext={visibleChannels.length > 0 ? () => zapping.step(1) : undefined}
        onMediaPrevious={visibleChannels.length > 0 ? () => zapping.step(-1) : undefined}
      />
      {guideChoice.channel && (
        <GuideChannelDialog
          channel={guideChoice.channel}
          keys={guideChoice.keys}
          current={guideChoice.current}
          onChoose={(key) => void guideChoice.choose(key)}
          onRemove={() => void guideChoice.remove()}
          onClose={guideChoice.close}
        />
      )}
    </main>
  );
}
