import { invoke } from "../../bridge";

/** The local relay's address for an image or stream the web view cannot load itself. */
export function proxyUrlFor(originalUrl: string): Promise<string> {
  return invoke<string>("get_proxy_url", { originalUrl });
}

export const isLocalProxyUrl = (url: string) => url.includes("127.0.0.1");
