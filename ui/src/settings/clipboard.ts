// Clipboard text for the fields' copy and paste menu: the shell's clipboard,
// or the browser's outside the shell.
import { invoke, isInShell } from "../bridge";

export const clipboard = {
  async readText(): Promise<string> {
    if (isInShell()) return (await invoke<string | null>("clipboard_read_text")) ?? "";
    return navigator.clipboard?.readText ? navigator.clipboard.readText() : "";
  },
  async writeText(text: string): Promise<void> {
    if (isInShell()) await invoke("clipboard_write_text", { text });
    else if (navigator.clipboard?.writeText) await navigator.clipboard.writeText(text);
  },
};
