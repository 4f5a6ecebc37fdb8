// The only way the interface reaches the core.
export { invoke } from "./invoke";
export type { CommandArgs, InvokeOptions } from "./invoke";
export { listen } from "./listen";
export type { Unlisten } from "./listen";
export { isInShell } from "./shell-environment";
