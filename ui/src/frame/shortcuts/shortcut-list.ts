// Every keyboard shortcut of the application, as the shortcut list shows them.
export interface ShortcutGroup {
  title: string;
  keys: { keys: string[]; action: string }[];
}

export const SHORTCUTS: ShortcutGroup[] = [
  {
    title: "Everywhere",
    keys: [
      { keys: ["Ctrl", "K"], action: "Search channels, movies and series" },
      { keys: ["?"], action: "Show or hide this list" },
      { keys: ["Esc"], action: "Close the open dialog, the mini guide or theater mode" },
    ],
  },
  {
    title: "Live TV",
    keys: [
      { keys: ["Page Up"], action: "Previous channel" },
      { keys: ["Page Down"], action: "Next channel" },
      { keys: ["↑", "↓"], action: "Previous / next channel while the player has focus" },
      { keys: ["0–9"], action: "Go to a channel by its number" },
      { keys: ["Backspace"], action: "Back to the last channel" },
      { keys: ["I"], action: "Channel information with now and next" },
      { keys: ["M"], action: "Mute or unmute" },
    ],
  },
  {
    title: "Category and channel lists (when one has focus)",
    keys: [
      { keys: ["↑", "↓", "Home", "End"], action: "Move through the list" },
      { keys: ["Enter", "Space"], action: "Open the category or play the channel" },
      { keys: ["S"], action: "Add or remove the channel from favorites" },
    ],
  },
  {
    title: "Player (when it has focus)",
    keys: [
      { keys: ["Space"], action: "Play or pause" },
      { keys: ["F"], action: "Fullscreen" },
    ],
  },
];
