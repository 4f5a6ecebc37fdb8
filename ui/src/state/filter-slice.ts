import { emptyFilters } from "./defaults";
import { filtersOf, toggled, unionWith, withList, type HiddenList } from "./content-filters";
import { mayOpen } from "./content-access";
import { hashPin, pinMatches } from "./parental-pin";
import type { FilterSlice, Slice } from "./store-types";

export const createFilterSlice: Slice<FilterSlice> = () => (set, get) => {
  const change = (playlistId: string, list: HiddenList, fn: (current: string[]) => string[]) =>
    set((state) => ({ contentFilters: withList(state.contentFilters, playlistId, list, fn) }));
  const clear = () => [] as string[];

  return {
    contentFilters: {},
    hiddenCategories: [],
    hiddenVodCategories: [],
    hiddenSeriesCategories: [],
    hiddenChannels: [],
    parentalPin: null,
    lockedCategories: [],
    isParentalLocked: true,

    getPlaylistFilters: (playlistId) => filtersOf(get().contentFilters, playlistId),
    toggleCategoryVisibility: (id, category) => change(id, "hiddenCategories", toggled(category)),
    toggleVodCategoryVisibility: (id, category) => change(id, "hiddenVodCategories", toggled(category)),
    toggleSeriesCategoryVisibility: (id, category) => change(id, "hiddenSeriesCategories", toggled(category)),
    hideAllCategories: (id, list) => change(id, "hiddenCategories", unionWith(list)),
    hideAllVodCategories: (id, list) => change(id, "hiddenVodCategories", unionWith(list)),
    hideAllSeriesCategories: (id, list) => change(id, "hiddenSeriesCategories", unionWith(list)),
    showAllCategories: (id) => change(id, "hiddenCategories", clear),
    showAllVodCategories: (id) => change(id, "hiddenVodCategories", clear),
    showAllSeriesCategories: (id) => change(id, "hiddenSeriesCategories", clear),
    hideChannel: (id, channelId) => change(id, "hiddenChannels", (current) => [...current, channelId]),
    unhideChannel: (id, channelId) => change(id, "hiddenChannels", (current) => current.filter((c) => c !== channelId)),
    clearHiddenContent: (id) => set((state) => ({ contentFilters: { ...state.contentFilters, [id]: emptyFilters() } })),

    setParentalPin: (pin) => set({ parentalPin: pin === null ? null : hashPin(pin), isParentalLocked: true }),
    toggleParentalLock: (isParentalLocked) => set({ isParentalLocked }),
    toggleCategoryLock: (category) => set((state) => ({ lockedCategories: toggled(category)(state.lockedCategories) })),
    unlockParentalControl(pin) {
      const stored = get().parentalPin;
      if (!stored || !pinMatches(stored, pin)) return false;
      set({ isParentalLocked: false });
      return true;
    },
    mayOpen: (item) => mayOpen(item, get()),
  };
};
