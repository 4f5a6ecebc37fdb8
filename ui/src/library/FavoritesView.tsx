// The Favorites view: the favourites of every source in three sections,
// reordered within a section by dragging a card's handle (pointer or
// keyboard), opened or removed from the card.
import { useMemo, useState } from "react";
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { rectSortingStrategy, SortableContext, sortableKeyboardCoordinates, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, Heart, Play, Trash2 } from "lucide-react";
import { appStore, useAppStore } from "../state/app-store";
import { useMayOpen } from "../state/use-may-open";
import type { Favorite, Playlist } from "../state/types";
import { favoriteImage, reorderWithinKind, sectionsOf, type KindFilter, type Section } from "./library-rules";
import { CardImage, EmptyLibrary, LibraryHeader } from "./LibraryParts";
import { openTarget, useOpenEntry } from "../frame/navigation/open-entry";
import "./library.css";

export function FavoritesView() {
  const favorites = useAppStore((s) => s.favorites);
  const mayOpen = useMayOpen();
  const [filter, setFilter] = useState<KindFilter>("all");
  // While the parental lock is on, favourites of locked categories stay out of sight.
  const sections = useMemo(() => sectionsOf(favorites.filter(mayOpen), filter), [favorites, mayOpen, filter]);

  return (
    <div className="page lib-view" data-testid="favorites-view">
      <LibraryHeader title="Favorites" icon={<Heart size={22} />} filter={filter} onFilter={setFilter} />
      <main className="lib-body">
        {sections.length === 0 ? (
          <EmptyLibrary
            icon={<Heart size={32} />}
            title="No favorites found"
            text="Add items to your favorites to see them here."
          />
        ) : (
          sections.map((section) => <FavoriteSection key={section.kind} section={section} />)
        )}
      </main>
    </div>
  );
}

function FavoriteSection({ section }: { section: Section<Favorite> }) {
  const sensors = useSensors(
    // A small move starts a drag, so a click on the handle stays a click.
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    const { favorites, reorderFavorites } = appStore.getState();
    const next = reorderWithinKind(favorites, String(active.id), over ? String(over.id) : null);
    if (next !== favorites) reorderFavorites([...next]);
  };
  const ids = section.entries.map((f) => f.id);

  return (
    <section className="lib-section" aria-label={section.title}>
      <h2 className="lib-section__title">
        {section.title} <span className="lib-section__count">{section.entries.length}</span>
      </h2>
      {/* One drag context per section: a card moves only among its own kind. */}
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={ids} strategy={rectSortingStrategy}>
          <ul className={`lib-grid lib-grid--${section.kind}`}>
            {section.entries.map((favorite) => (
              <FavoriteCard key={favorite.id} favorite={favorite} />
            ))}
          </ul>
        </SortableContext>
      </DndContext>
    </section>
  );
}

function sourceLabel(entry: { playlistId?: string }, playlists: Playlist[], activeId: string | null): string | null {
  if (!entry.playlistId || entry.playlistId === activeId) return null;
  return playlists.find((p) => p.id === entry.playlistId)?.name ?? null;
}

function FavoriteCard({ favorite }: { favorite: Favorite }) {
  const playlists = useAppStore((s) => s.playlists);
  const activeId = useAppStore((s) => s.activePlaylistId);
  const removeFavorite = useAppStore((s) => s.removeFavorite);
  const open = useOpenEntry();
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: favorite.id,
  });
  const name = String(favorite.name ?? "");
  const target = openTarget(favorite, activeId, playlists);
  const source = sourceLabel(favorite, playlists, activeId);

  return (
    <li
      ref={setNodeRef}
      className={`lib-card${isDragging ? " lib-card--dragging" : ""}`}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      data-testid="favorite-card"
    >
      <div className="lib-card__frame">
        <CardImage kind={favorite.type} src={favoriteImage(favorite)} name={name} />
        <button
          type="button"
          ref={setActivatorNodeRef}
          className="lib-card__handle"
          aria-label={`Move ${name}`}
          {...attributes}
          {...listeners}
        >
          <GripVertical size={16} />
        </button>
        {/* The card opens the details; its play button plays. */}
        <div className="lib-card__hover" onClick={() => target.kind === "open" && open(favorite, "details")}>
          <button
            type="button"
            className="lib-card__play"
            aria-label={`Play ${name}`}
            disabled={target.kind !== "open"}
            title={target.kind === "open" ? undefined : target.reason}
            onClick={(e) => {
              e.stopPropagation();
              open(favorite);
            }}
          >
            <Play size={20} fill="currentColor" />
          </button>
          <button
            type="button"
            className="lib-card__remove"
            aria-label={`Remove ${name} from favorites`}
            onClick={(e) => {
              e.stopPropagation();
              removeFavorite(favorite.id);
            }}
          >
            <Trash2 size={15} />
          </button>
        </div>
      </div>
      <h3 className="lib-card__name" title={name}>
        {name}
      </h3>
      <p className="lib-card__meta">
        {String(favorite.group || "Unknown Group")}
        {source && <span className="lib-card__source"> · {source}</span>}
      </p>
    </li>
  );
}
