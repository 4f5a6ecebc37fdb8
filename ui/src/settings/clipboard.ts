// Clipboard text for the fields' copy and paste menu.
export const clipboard = {
  async readText(): Promise<string> {
    return navigator.clipboard?.readText ? navigator.clipboard.readText() : "";
  },
  async writeText(text: string): Promise<void> {
    if (navigator.clipboard?.writeText) await navigator.clipboard.writeText(text);
  },
};
