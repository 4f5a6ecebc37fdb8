// How the HLS loader asks for and reads one answer.

/** Playlists and subtitles are text; segments and keys are bytes. */
export function isTextRequest(url: string, responseType: string | undefined): boolean {
  return url.includes("m3u8") || url.includes("vtt") || responseType === "text";
}

/** The fetch command's answer (raw bytes or an array of byte values) as one buffer. */
export function toArrayBuffer(answer: unknown): ArrayBuffer {
  if (answer instanceof Uint8Array) {
    return answer.buffer.slice(answer.byteOffset, answer.byteOffset + answer.byteLength) as ArrayBuffer;
  }
  if (answer instanceof ArrayBuffer) return answer;
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]).buffer;
  throw new Error("Unexpected answer to a byte request");
}

export function decodeUtf8(answer: unknown): string {
  return new TextDecoder("utf-8").decode(toArrayBuffer(answer));
}

export function answerSize(data: string | ArrayBuffer): number {
  return typeof data === "string" ? data.length : data.byteLength;
}

export function errorText(error: unknown): string {
  if (typeof error === "string") return error || "Unknown error";
  if (error instanceof Error) return error.message || "Unknown error";
  return "Unknown error";
}
