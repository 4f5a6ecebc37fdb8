import { DEFAULT_SETTINGS, LIST_CAP, defaultMultiViewSlots, welcomeNotification } from "./defaults";
import type { InterfaceSlice, Slice } from "./store-types";

export const createInterfaceSlice: Slice<InterfaceSlice> = (deps) => (set) => ({
  notifications: [welcomeNotification(deps.now())],
  isNativePlaying: false,
  isSearchOpen: false,
  multiViewSlots: defaultMultiViewSlots(),
  settings: { ...DEFAULT_SETTINGS, epgAutoLoadCategories: [] },
  updateInfo: null,

  addNotification(title, message, type) {
    const record = { id: deps.newId(), title, message, type, timestamp: deps.now().toISOString(), read: false };
    set((state) => ({ notifications: [record, ...state.notifications].slice(0, LIST_CAP) }));
  },
  markNotificationAsRead: (id) =>
    set((state) => ({ notifications: state.notifications.map((n) => (n.id === id ? { ...n, read: true } : n)) })),
  clearNotifications: () => set({ notifications: [] }),
  setNativePlaying: (isNativePlaying) => set({ isNativePlaying }),
  setSearchOpen: (isSearchOpen) => set({ isSearchOpen }),
  setMultiViewSlots: (multiViewSlots) => set({ multiViewSlots }),
  clearMultiViewSlots: () => set({ multiViewSlots: defaultMultiViewSlots() }),
  updateSettings: (changes) => set((state) => ({ settings: { ...state.settings, ...changes } })),
  setUpdateInfo: (updateInfo) => set({ updateInfo }),
  clearUpdateInfo: () => set({ updateInfo: null }),
});
