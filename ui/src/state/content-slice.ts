import type { ContentSlice, Slice } from "./store-types";

export const createContentSlice: Slice<ContentSlice> = () => (set) => ({
  channels: [],
  movies: [],
  series: [],
  vodCategories: [],
  seriesCategories: [],
  setChannels: (channels) => set({ channels }),
  setMovies: (movies) => set({ movies }),
  setSeries: (series) => set({ series }),
  setVodCategories: (vodCategories) => set({ vodCategories }),
  setSeriesCategories: (seriesCategories) => set({ seriesCategories }),
});
