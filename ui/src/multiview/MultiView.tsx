// Four live channels at once. Each slot has its own player; at most one has
// its sound on. The slots persist with the store and start again on return;
// leaving the view stops every player.
import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowLeft, Lock, Plus, RefreshCw, Volume2, VolumeX, X } from "lucide-react";
import { liveStreamUrl } from "../data/xtream/xtream-urls";
import { HeaderBar } from "../frame/header/HeaderBar";
import { ROUTES } from "../frame/navigation/routes";
import { decodeDisplayText } from "../frame/decode-display-text";
import { LOCKED_TITLE } from "../frame/locked-content";
import { stopAllMedia } from "../player/media-element-owner";
import { channelHttpOf } from "../player/native-handover";
import { VideoPlayer } from "../player/VideoPlayer";
import { useAppStore } from "../state/app-store";
import { useMayOpen } from "../state/use-may-open";
import type { MultiViewSlot, Playlist } from "../state/types";
import { ChannelPicker } from "./ChannelPicker";
import { columnsOf, emptied, filled, slotAddress, withAudioOn } from "./multiview-rules";
import "./multiview.css";

function liveBuilder(playlist: Playlist | null) {
  if (playlist?.type !== "xtream") return null;
  const credentials = {
    server: playlist.server ?? "",
    username: playlist.username ?? "",
    password: playlist.password ?? "",
  };
  return (streamId: string | number) => liveStreamUrl(credentials, streamId, "ts");
}

function Slot(props: {
  slot: MultiViewSlot;
  address: string;
  locked: boolean;
  generation: number;
  onAudio(): void;
  onRemove(): void;
  onAdd(): void;
}) {
  const { slot } = props;
  if (!slot.channel) {
    return (
      <button
        type="button"
        className="mv-slot mv-slot--empty"
        onClick={props.onAdd}
        data-testid={`multiview-slot-${slot.id}`}
      >
        <Plus size={28} aria-hidden="true" />
        <span>Add Channel</span>
      </button>
    );
  }
  const name = decodeDisplayText(String(slot.channel.name ?? ""));
  if (props.locked) {
    // A restored slot of a category locked since: nothing plays until the PIN unlocks it.
    return (
      <div className="mv-slot mv-slot--locked" data-testid={`multiview-slot-${slot.id}`} data-locked="true">
        <Lock size={28} aria-hidden="true" />
        <span className="mv-slot__name">{name}</span>
        <span>{LOCKED_TITLE}</span>
      </div>
    );
  }
  return (
    <div className="mv-slot" data-testid={`multiview-slot-${slot.id}`} onClick={props.onAudio}>
      <VideoPlayer
        key={`${props.generation}:${props.address}`}
        src={props.address}
        poster={typeof slot.channel.logo === "string" ? slot.channel.logo : undefined}
        autoPlay
        muted={slot.isMuted}
        channelHttp={channelHttpOf(slot.channel.http)}
        clickPlays={false}
        onError={(reason) => console.error("Slot error", slot.id, reason)}
      />
      {!slot.isMuted && <span className="mv-slot__audio">Audio Active</span>}
      <div className="mv-slot__bar">
        <span className="mv-slot__name">{name}</span>
        <button
          type="button"
          title={slot.isMuted ? "Turn sound on here" : "Sound on"}
          aria-label={slot.isMuted ? `Play the sound of ${name}` : `Sound of ${name} is on`}
          onClick={(e) => {
            e.stopPropagation();
            props.onAudio();
          }}
        >
          {slot.isMuted ? <VolumeX size={16} /> : <Volume2 size={16} />}
        </button>
        <button
          type="button"
          title="Remove"
          aria-label={`Remove ${name}`}
          onClick={(e) => {
            e.stopPropagation();
            props.onRemove();
          }}
        >
          <X size={16} />
        </button>
      </div>
    </div>
  );
}

export function MultiView() {
  const navigate = useNavigate();
  const slots = useAppStore((s) => s.multiViewSlots);
  const setSlots = useAppStore((s) => s.setMultiViewSlots);
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const [picking, setPicking] = useState<number | null>(null);
  const [generation, setGeneration] = useState(0);
  const build = liveBuilder(playlist);
  const mayOpen = useMayOpen();

  useEffect(() => () => void stopAllMedia(), []);
  const syncAll = useCallback(() => {
    stopAllMedia();
    setGeneration((n) => n + 1);
  }, []);

  return (
    <div className="page">
      <HeaderBar />
      <main className="multiview" data-testid="multiview">
        <header className="multiview__head">
          <button type="button" className="btn btn--ghost" onClick={() => navigate(ROUTES.home)} aria-label="Back">
            <ArrowLeft size={16} />
          </button>
          <h1>Multi-View</h1>
          <button type="button" className="btn" onClick={syncAll}>
            <RefreshCw size={14} /> Sync All
          </button>
          <p>Select up to 4 channels to watch simultaneously</p>
        </header>
        <div className={`multiview__grid multiview__grid--${columnsOf(slots)}`} data-columns={columnsOf(slots)}>
          {slots.map((slot) => (
            <Slot
              key={slot.id}
              slot={slot}
              address={slot.channel ? slotAddress(slot.channel, build) : ""}
              locked={!!slot.channel && !mayOpen(slot.channel)}
              generation={generation}
              onAudio={() => setSlots(withAudioOn(slots, slot.id))}
              onRemove={() => setSlots(emptied(slots, slot.id))}
              onAdd={() => setPicking(slot.id)}
            />
          ))}
        </div>
      </main>
      {picking !== null && playlist && (
        <ChannelPicker
          playlist={playlist}
          onClose={() => setPicking(null)}
          onChoose={(channel) => {
            setSlots(filled(slots, picking, channel));
            setPicking(null);
          }}
        />
      )}
    </div>
  );
}
