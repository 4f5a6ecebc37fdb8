// The window operations the frame needs from the shell.
export type Unsubscribe = () => void;

export interface WindowControl {
  unminimize(): Promise<unknown>;
  show(): Promise<unknown>;
  setFocus(): Promise<unknown>;
  minimize(): Promise<unknown>;
  /** Logical pixels. */
  setSize(size: { width: number; height: number }): Promise<unknown>;
  /** Physical pixels, outer position. */
  setPosition(position: { x: number; y: number }): Promise<unknown>;
  /** Physical pixels. */
  innerSize(): Promise<{ width: number; height: number }>;
  outerPosition(): Promise<{ x: number; y: number }>;
  scaleFactor(): Promise<number>;
  onResized(handler: () => void): Promise<Unsubscribe>;
  onMoved(handler: () => void): Promise<Unsubscribe>;
  /** The handler may call `preventDefault` to keep the window open. */
  onCloseRequested(handler: (event: { preventDefault(): void }) => void): Promise<Unsubscribe>;
}
