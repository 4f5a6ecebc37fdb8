// The details panel's record: the panel's VOD information with OMDb's values
// put first, and the texts the panel shows from it.
import type { MovieRecord } from "../state/types";

type Fields = Record<string, unknown>;

export interface MovieDetails {
  /** The panel's own VOD information (`info` of get_vod_info). */
  source: Fields;
  omdb: Fields | null;
  info: {
    plot: string;
    genre: string;
    director: string;
    actors: string;
    releasedate: string;
    duration: string;
    rating: string;
    poster: string;
  };
}

/** OMDb writes "N/A" for what it does not know. */
function known(value: unknown): string {
  if (value === null || value === undefined) return "";
  const text = String(value).trim();
  return text === "N/A" ? "" : text;
}

const first = (...values: unknown[]): string => values.map(known).find((v) => v !== "") ?? "";

export function mergeDetails(movie: MovieRecord, vodInfo: Fields | null, omdb: Fields | null): MovieDetails {
  const source = ((vodInfo?.info as Fields | undefined) ?? {}) as Fields;
  const o = omdb ?? {};
  return {
    source,
    omdb,
    info: {
      plot: first(o.Plot, source.plot, source.description),
      genre: first(o.Genre, source.genre),
      director: first(o.Director, source.director),
      actors: first(o.Actors, source.actors, source.cast),
      releasedate: first(o.Released, source.releasedate),
      duration: first(o.Runtime, source.duration),
      rating: first(o.imdbRating, source.rating),
      poster: first(o.Poster, source.movie_image, movie.stream_icon),
    },
  };
}

/** "7.8/10 IMDb" from OMDb; else the movie's own rating above 0: "/10" above 5, else "/5". */
export function ratingBadge(omdb: Fields | null, movieRating: unknown): string | null {
  const imdb = known(omdb?.imdbRating);
  if (imdb) return `${imdb}/10 IMDb`;
  const own = typeof movieRating === "number" ? movieRating : Number.parseFloat(String(movieRating ?? ""));
  if (!Number.isFinite(own) || own <= 0) return null;
  return `${own.toFixed(1)}/${own > 5 ? 10 : 5}`;
}

/** OMDb's year, else the year of the release date. */
export function detailsYear(details: MovieDetails): string {
  const year = known(details.omdb?.Year);
  if (year) return year;
  return /\d{4}/.exec(details.info.releasedate)?.[0] ?? "";
}

export function detailsRuntime(details: MovieDetails): string {
  return first(details.omdb?.Runtime, details.info.duration);
}

/** The movie's IMDb id, when its record carries one. */
export const imdbIdOf = (movie: MovieRecord): string | null => known(movie.imdb_id) || null;
