// The user's own guide choices: per source, a channel key → the guide channel
// it should show, used before every matching rule.
import type { GuideMappingSlice, Slice } from "./store-types";

export const createGuideMappingSlice: Slice<GuideMappingSlice> = () => (set) => ({
  guideMappings: {},
  setGuideMapping: (playlistId, channelKey, guideKey) =>
    set((state) => ({
      guideMappings: {
        ...state.guideMappings,
        [playlistId]: { ...state.guideMappings[playlistId], [channelKey]: guideKey },
      },
    })),
  removeGuideMapping: (playlistId, channelKey) =>
    set((state) => {
      const current = state.guideMappings[playlistId];
      if (!current || !(channelKey in current)) return {};
      const rest = { ...current };
      delete rest[channelKey];
      return { guideMappings: { ...state.guideMappings, [playlistId]: rest } };
    }),
});
