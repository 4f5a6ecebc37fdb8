// Cache rows of tens of megabytes cross the bridge in pieces. The web view
// copies a request body or an answer in one step on its main thread (about
// half a second for 45 MB on these machines), so a large text goes up as
// several requests that SQLite joins into the row in one statement, and
// comes back as a streamed answer read piece by piece. The stored row is the
// same as when written in one request.
import type { SqlDatabase, SqlValue } from "../sql/sql-database";
import { yieldToInterface } from "../yield-to-interface";

const CHARS_PER_PIECE = 2 << 20;

const UPLOAD_TABLE = `CREATE TEMP TABLE IF NOT EXISTS cache_upload (
  upload_id TEXT NOT NULL,
  part INTEGER NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (upload_id, part)
)`;

export const ROW_NOT_WHOLE = "the cache row could not be written whole";

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

function piecesOfText(text: string, length: number): string[] {
  const pieces: string[] = [];
  for (let start = 0; start < text.length; ) {
    let end = Math.min(start + length, text.length);
    if (end < text.length && isHighSurrogate(text.charCodeAt(end - 1))) end += end - start > 1 ? -1 : 1;
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}

/** A column's value; a long text may be given as pieces whose joined text is the value. */
export type RowValue = SqlValue | readonly string[];

const textLength = (value: RowValue) =>
  typeof value === "string" ? value.length : Array.isArray(value) ? value.reduce((sum, piece) => sum + piece.length, 0) : 0;

/**
 * INSERT OR REPLACE of one row. A text longer than `pieceLength` is first
 * stored in pieces in a temporary table on the database's connection, then
 * joined in order by one INSERT … SELECT, which writes nothing unless every
 * piece is there (the connection may have been closed in between).
 */
export async function replaceRow(
  db: SqlDatabase,
  table: string,
  row: Record<string, RowValue>,
  pieceLength = CHARS_PER_PIECE,
): Promise<void> {
  const columns = Object.keys(row);
  const values = Object.values(row);
  const into = `INSERT OR REPLACE INTO ${table} (${columns.join(", ")}) `;
  const large = values.findIndex((value) => textLength(value) > pieceLength);
  if (large < 0) {
    const joined = values.map((value) => (Array.isArray(value) ? value.join("") : (value as SqlValue)));
    await db.execute(`${into}VALUES (${values.map((_, i) => `$${i + 1}`).join(", ")})`, joined);
    return;
  }
  const value = values[large];
  const pieces = (typeof value === "string" ? [value] : (value as readonly string[])).flatMap((text) =>
    text.length > pieceLength ? piecesOfText(text, pieceLength) : text ? [text] : [],
  );
  const plain = values.map((v, i) => (i === large ? null : (v as SqlValue)));
  const uploadId = crypto.randomUUID();
  await db.execute(UPLOAD_TABLE);
  try {
    for (const [part, data] of pieces.entries()) {
      await db.execute("INSERT INTO temp.cache_upload (upload_id, part, data) VALUES ($1, $2, $3)", [uploadId, part, data]);
      await yieldToInterface();
    }
    const upload = values.length + 1;
    const count = values.length + 2;
    const { rowsAffected } = await db.execute(
      `${into}SELECT ${values.map((_, i) => (i === large ? "whole" : `$${i + 1}`)).join(", ")}
       FROM (SELECT group_concat(data, '') AS whole, count(*) AS parts
             FROM (SELECT data FROM temp.cache_upload WHERE upload_id = $${upload} ORDER BY part))
       WHERE parts = $${count}`,
      [...plain, uploadId, pieces.length],
    );
    if (rowsAffected !== 1) throw new Error(ROW_NOT_WHOLE);
  } finally {
    await db.execute("DELETE FROM temp.cache_upload WHERE upload_id = $1", [uploadId]).catch(() => undefined);
  }
}

const BYTES_PER_SLICE = 1 << 20;

interface AnswerText {
  pieces: string[];
  /** Whether the text has a backslash, which only a JSON escape can be. */
  escapes: boolean;
  quotes: number;
}

function countQuotes(text: string): number {
  let count = 0;
  for (let at = text.indexOf('"'); at >= 0; at = text.indexOf('"', at + 1)) count++;
  return count;
}

/**
 * The answer's text in pieces. The chunks are only collected while they
 * arrive (the web view's own delivery of a large answer already keeps its
 * main thread busy) and decoded afterwards, a slice at a time.
 */
async function readAnswer(stream: ReadableStream<Uint8Array>): Promise<AnswerText> {
  const chunks: Uint8Array[] = [];
  const reader = stream.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
  }
  const decoder = new TextDecoder();
  const answer: AnswerText = { pieces: [], escapes: false, quotes: 0 };
  const take = (piece: string) => {
    if (!piece) return;
    answer.pieces.push(piece);
    answer.escapes ||= piece.includes("\\");
    answer.quotes += countQuotes(piece);
  };
  for (const chunk of chunks) {
    for (let start = 0; start < chunk.length; start += BYTES_PER_SLICE) {
      take(decoder.decode(chunk.subarray(start, start + BYTES_PER_SLICE), { stream: true }));
      if (chunk.length > BYTES_PER_SLICE || answer.pieces.length % 16 === 0) await yieldToInterface();
    }
  }
  take(decoder.decode());
  return answer;
}

/** The pieces between `prefix` and `suffix`, or null when the text is not framed so. */
function unframe(pieces: string[], prefix: string, suffix: string): string[] | null {
  const rest = [...pieces];
  let head = "";
  while (head.length < prefix.length && rest.length) head += rest.shift();
  if (!head.startsWith(prefix)) return null;
  rest.unshift(head.slice(prefix.length));
  let tail = "";
  while (tail.length < suffix.length && rest.length) tail = rest.pop() + tail;
  if (!tail.endsWith(suffix)) return null;
  rest.push(tail.slice(0, tail.length - suffix.length));
  return rest;
}

/**
 * The text in `column` of the first row that `query` selects (it selects that
 * one column), in pieces; null when there is no row. A plain JSON string
 * without escapes (Base64, as the cache rows hold) is taken piece by piece
 * from the streamed answer; anything else is parsed as a whole.
 */
export async function selectLargeText(
  db: SqlDatabase,
  query: string,
  values: SqlValue[],
  column: string,
): Promise<string[] | null> {
  const { pieces, escapes, quotes } = await readAnswer(await db.selectStream(query, values));
  const prefix = `[{${JSON.stringify(column)}:"`;
  // One row, one column, one string without escapes: four quotes in all.
  const inner = !escapes && quotes === countQuotes(prefix) + 1 ? unframe(pieces, prefix, '"}]') : null;
  if (inner) return inner;
  const rows = JSON.parse(pieces.join("")) as Record<string, unknown>[];
  if (!rows.length) return null;
  const value = rows[0][column];
  if (typeof value !== "string") throw new Error(`${column} is not text`);
  return [value];
}
