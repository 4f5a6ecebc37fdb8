import { shellGlobal } from "./shell-environment";

export type Unlisten = () => void;

/**
 * Subscribes to a core event. Returns the function that ends the
 * subscription. Outside the shell nothing is ever delivered.
 */
export function listen<T = unknown>(name: string, handler: (payload: T) => void): Unlisten {
  const shell = shellGlobal();
  if (!shell) return () => {};
  return shell.listen(name, handler as (payload: unknown) => void);
}
