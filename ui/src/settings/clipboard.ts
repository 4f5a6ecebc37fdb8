// Clipboard text for the fields' copy and paste menu: the shell's clipboard,
// or the browser's outside the shell.
import { isInShell } from "../bridge";
import { clipboard as shellClipboard } from "../shell";

export const clipboard = {
  async readText(): Promise<string> {
    if (isInShell()) return (await shellClipboard.readText()) ?? "";
    return navigator.clipboard?.readText ? navigator.clipboard.readText() : "";
  },
  async writeText(text: string): Promise<void> {
    if (isInShell()) await shellClipboard.writeText(text);
    else if (navigator.clipboard?.writeText) await navigator.clipboard.writeText(text);
  },
};
