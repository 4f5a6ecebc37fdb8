// Cache rows of tens of megabytes cross the bridge in pieces. The web view
// handles a request body or an answer on its main thread (about half a
// second for 45 MB on these machines), so a large text goes up as several
// requests that SQLite joins into the row in one statement, and comes back
// in ranges read straight from the cell. The stored row is the same as when
// written in one request.
import type { SqlDatabase, SqlValue } from "../sql/sql-database";
import { yieldToInterface } from "../../lib/yield-to-interface";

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
  for (let start = 0; start < text.length;) {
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
  typeof value === "string"
    ? value.length
    : Array.isArray(value)
      ? value.reduce((sum, piece) => sum + piece.length, 0)
      : 0;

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
      await db.execute("INSERT INTO temp.cache_upload (upload_id, part, data) VALUES ($1, $2, $3)", [
        uploadId,
        part,
        data,
      ]);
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

const BYTES_PER_READ = 1 << 20;

/**
 * The text of one cell (table, column, rowid) in pieces, read a megabyte at
 * a time. One answer of tens of megabytes, even streamed, arrives faster than
 * the web view hands it over and keeps its main thread busy for hundreds of
 * milliseconds; an answer of a megabyte does not.
 */
export async function readLargeText(
  db: SqlDatabase,
  table: string,
  column: string,
  rowid: number,
  bytesPerRead = BYTES_PER_READ,
): Promise<string[]> {
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const pieces: string[] = [];
  for (let offset = 0; ; offset += bytesPerRead) {
    const bytes = await db.readRange(table, column, rowid, offset, bytesPerRead);
    const last = bytes.length < bytesPerRead;
    // A character cut at the end of a read is completed by the next one.
    pieces.push(decoder.decode(bytes, { stream: !last }));
    if (last) return pieces;
    await yieldToInterface();
  }
}
