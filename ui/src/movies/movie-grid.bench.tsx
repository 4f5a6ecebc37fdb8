// A catalogue of 50,000 movies: drawing the grid of all of them, and one
// search keystroke (the sorted list filtered and the grid drawn again), beside
// sorting the list, which a change of sort or category costs. Run: bench/movie-grid/run.sh
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { bench, describe } from "vitest";
import { MovieGrid } from "./MovieGrid";
import { shownMovies } from "./catalogue-rules";
import { searchedItems } from "../catalogue/catalogue-rules";
import type { MovieRecord } from "../state/types";

// jsdom does no layout: give every element the size of the grid.
Object.defineProperty(Element.prototype, "clientHeight", { configurable: true, get: () => 800 });
Object.defineProperty(Element.prototype, "clientWidth", { configurable: true, get: () => 1100 });

const movies: MovieRecord[] = Array.from({ length: 50_000 }, (_, i) => ({
  id: i,
  stream_id: i,
  name: `Movie ${String(i).padStart(5, "0")} (${1970 + (i % 55)})`,
  stream_icon: `http://posters.example/${i}.jpg`,
  rating: String(((i * 37) % 100) / 10),
  added: String(1_700_000_000 + i),
  category_id: String(i % 10),
}));
const favoriteIds = new Set<string>();
const noop = () => {};

const grid = (list: MovieRecord[], key: string) => (
  <MovieGrid
    listKey={key}
    movies={list}
    favoriteIds={favoriteIds}
    onOpen={noop}
    onPlay={noop}
    onToggleFavorite={noop}
  />
);

function drawOnce(list: MovieRecord[], key: string) {
  const root = createRoot(document.createElement("div"));
  flushSync(() => root.render(grid(list, key)));
  root.unmount();
}

// The grid a keystroke draws again stays mounted, as in the view.
const shownGrid = createRoot(document.createElement("div"));

describe("50,000 movies", () => {
  bench("first grid drawn (All Movies, by name)", () => {
    drawOnce(shownMovies({ movies, category: "all", search: "", sortBy: "name", order: "asc", favoriteIds }), "all");
  });
  const byRating = shownMovies({ movies, category: "all", search: "", sortBy: "rating", order: "desc", favoriteIds });
  let n = 0;
  bench("search keystroke: sorted list filtered, grid drawn", () => {
    const search = String(n++ % 10);
    flushSync(() => shownGrid.render(grid(searchedItems(byRating, search), search)));
  });
  bench("sort by rating (a new sort or category)", () => {
    shownMovies({ movies, category: "all", search: "", sortBy: "rating", order: "desc", favoriteIds });
  });
});
