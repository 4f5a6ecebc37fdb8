// Build settings of the interface: fixed texts that every installation of a
// given build shares. Each may be replaced at build time through the named
// VITE_ variable; the lengths are part of the stored formats and are checked.

interface BuildEnv {
  [key: string]: string | undefined;
}

function buildEnv(): BuildEnv {
  // import.meta.env exists under Vite (build, dev server, Vitest); plain Node
  // benchmarks run the same modules without it.
  return ((import.meta as ImportMeta & { env?: BuildEnv }).env ?? {}) as BuildEnv;
}

function setting(name: string, fallback: string, length: number): string {
  const value = buildEnv()[name] ?? fallback;
  if (value.length !== length) {
    throw new Error(`Build setting ${name} must be ${length} characters long`);
  }
  return value;
}

/** The application's version, from the one build setting (the root CMakeLists.txt); empty outside Vite. */
export const APP_VERSION = buildEnv().VITE_APP_VERSION ?? "";

/** Salt of the app store's passphrase. */
export const STORAGE_SALT = setting("VITE_STORAGE_SALT", "bTpYJudDMS2QVggC4", 17);

/**
 * Stable identity of the application (its bundle identifier). Together with
 * the salt it gives the app store's passphrase; unlike the web view's
 * user-agent string it does not change when the web view is updated, so the
 * stored state survives such updates.
 */
export const APP_IDENTITY = buildEnv().VITE_APP_IDENTITY ?? "der.irizareduv.ari";

/** Passphrase of the channel cache rows (channels, movies, series). */
export const CHANNEL_CACHE_PASSPHRASE = setting(
  "VITE_CHANNEL_CACHE_PASSPHRASE",
  "TR59ptY9aAtBAdovUgFKBfx7Pf2hGGbGyPX",
  35,
);

/** Passphrase of the legacy content cache rows. */
export const CONTENT_CACHE_PASSPHRASE = setting(
  "VITE_CONTENT_CACHE_PASSPHRASE",
  "gLpPNrjYefYeqZEqgHvapFZeLP3KLXHFCd",
  34,
);

/** Passphrase of the guide store rows. */
export const GUIDE_CACHE_PASSPHRASE = setting("VITE_GUIDE_CACHE_PASSPHRASE", "TCeuF5NiZXsgdbfzYjgk5TxEmv3NNr", 30);

/** Base address of the OMDb service (movie details); the API key is the user's setting. */
export const OMDB_BASE_URL = buildEnv().VITE_OMDB_BASE_URL ?? "https://www.omdbapi.com/";

/** Base address of the TMDB service, version 3 (the dashboard's trending rows); the API key is the user's setting. */
export const TMDB_API_BASE = buildEnv().VITE_TMDB_API_BASE ?? "https://api.themoviedb.org/3";

/** Base address of TMDB's images; a size ("w342") and the poster path follow it. */
export const TMDB_IMAGE_BASE = buildEnv().VITE_TMDB_IMAGE_BASE ?? "https://image.tmdb.org/t/p/";

/** The support community's invitation page (the dashboard's "Support" button); empty: no button. */
export const SUPPORT_ADDRESS = buildEnv().VITE_SUPPORT_ADDRESS ?? "";
