// The channel picker of a Multi-view slot: favourites, all channels or one
// category of the active source, narrowed by a search.
import { useEffect, useMemo, useState } from "react";
import { Heart, List, Loader2, Search, Tv } from "lucide-react";
import { Modal } from "../components/dialog/Modal";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import { text } from "../lib/text";
import { useAppStore } from "../state/app-store";
import { favoritesOfSource } from "../state/favorites";
import type { Playlist } from "../state/types";
import { pickerList, type PickerMode, type SlotChannel } from "./multiview-rules";
import { usePickerContent } from "./use-picker-content";

export function ChannelPicker(props: { playlist: Playlist; onChoose(channel: SlotChannel): void; onClose(): void }) {
  const content = usePickerContent(true, props.playlist);
  const favorites = useAppStore((s) => s.favorites);
  const favoriteIds = useMemo(
    () => new Set(favoritesOfSource(favorites, "channel", props.playlist.id).map((f) => text(f.itemId))),
    [favorites, props.playlist.id],
  );
  const [mode, setMode] = useState<PickerMode>("categories");
  const [category, setCategory] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const { categories, showCategory } = content;

  // Categories mode with none chosen yet: the first category.
  useEffect(() => {
    if (mode === "categories" && category === null && categories.length > 0) {
      setCategory(categories[0].id);
      void showCategory(categories[0].id);
    }
  }, [mode, category, categories, showCategory]);

  // A failed category fetch is that category's state only: favourites and all
  // channels come from the source's own load.
  const ofCategories = mode === "categories";
  const loading = content.loading || (ofCategories && content.categoryLoading);
  const error = content.error || (ofCategories ? content.categoryError : "");
  const shown = pickerList(mode, content.all, content.ofCategory, favoriteIds, search);
  const chooseCategory = (id: string) => {
    setMode("categories");
    setCategory(id);
    void showCategory(id);
  };

  return (
    <Modal title="Add Channel" onClose={props.onClose} size="large" testId="multiview-picker">
      <div className="mv-picker">
        <nav className="mv-picker__nav" aria-label="Browse">
          <h3>Browse</h3>
          <button type="button" aria-pressed={mode === "favorites"} onClick={() => setMode("favorites")}>
            <Heart size={14} aria-hidden="true" /> Favorites
          </button>
          <button type="button" aria-pressed={mode === "all"} onClick={() => setMode("all")}>
            <List size={14} aria-hidden="true" /> All Channels
          </button>
          <h3>Categories</h3>
          {categories.map((c) => (
            <button
              key={c.id}
              type="button"
              aria-pressed={mode === "categories" && category === c.id}
              onClick={() => chooseCategory(c.id)}
            >
              {decodeDisplayText(c.name)}
            </button>
          ))}
        </nav>
        <div className="mv-picker__main">
          <label className="mv-picker__search">
            <Search size={14} aria-hidden="true" />
            <input
              className="input"
              placeholder="Search channels..."
              aria-label="Search channels..."
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          </label>
          {loading ? (
            <div className="mv-picker__state" role="status">
              <Loader2 className="spin" size={24} aria-label="Loading" />
            </div>
          ) : error ? (
            <p className="mv-picker__state" role="alert">
              {error}
            </p>
          ) : (
            <ul className="mv-picker__channels">
              {shown.map((channel) => (
                <li key={channel.id}>
                  <button type="button" className="mv-picker__channel" onClick={() => props.onChoose(channel)}>
                    <ProxiedImage src={channel.logo} alt="" fallback={<Tv size={22} />} />
                    <span>{decodeDisplayText(channel.name)}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </Modal>
  );
}
