// The keys of the outside services the application asks (OMDb for movie
// details, TMDB for the dashboard's trending rows): their settings, forms
// and the messages of a key that has the wrong form.
import { isOmdbKey } from "../../data/omdb/omdb-client";
import { isTmdbKey } from "../../data/tmdb/tmdb-client";
import type { Settings } from "../../state/types";

export interface ServiceKey {
  setting: "omdbApiKey" | "tmdbApiKey";
  name: string;
  purpose: string;
  isValid(key: string): boolean;
  formMessage: string;
}

export const SERVICE_KEYS: readonly ServiceKey[] = [
  {
    setting: "omdbApiKey",
    name: "OMDb API Key",
    purpose: "Ratings, cast and plots in the movie details.",
    isValid: isOmdbKey,
    formMessage: "An OMDb key is 8 hexadecimal characters",
  },
  {
    setting: "tmdbApiKey",
    name: "TMDB API Key",
    purpose: "This week's trending movies and shows on the home page.",
    isValid: isTmdbKey,
    formMessage: "A TMDB key is 32 hexadecimal characters",
  },
];

/** The settings change for a typed key: trimmed, empty clears it; a key of the wrong form gives its message. */
export function keyChange(key: ServiceKey, typed: string): { change: Partial<Settings> } | { problem: string } {
  const value = typed.trim();
  if (value === "") return { change: { [key.setting]: "" } };
  return key.isValid(value) ? { change: { [key.setting]: value } } : { problem: key.formMessage };
}
