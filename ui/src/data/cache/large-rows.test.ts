import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { loadDatabase, type SqlDatabase } from "../sql/sql-database";
import { readLargeText, replaceRow, ROW_NOT_WHOLE } from "./large-rows";

let bridge: FakeBridge;
let files: SqlFiles;
let db: SqlDatabase;

beforeEach(async () => {
  files = new Map();
  bridge = installFakeBridge(await sqlHandlers(files));
  db = await loadDatabase("sqlite:rows.db");
  await db.execute("CREATE TABLE t (id TEXT PRIMARY KEY, data TEXT NOT NULL, n INTEGER NOT NULL)");
});
afterEach(() => bridge.restore());

const stored = (id: string) =>
  files.get("sqlite:rows.db")!.exec("SELECT data, n FROM t WHERE id = ?", [id])[0]?.values[0];
async function read(id: string, bytesPerRead?: number): Promise<string> {
  const [{ row }] = await db.select<{ row: number }>("SELECT rowid AS row FROM t WHERE id = $1", [id]);
  return (await readLargeText(db, "t", "data", row, bytesPerRead)).join("");
}

describe("large rows", () => {
  it("writes a long text in pieces into the same row a single statement writes, and reads it back", async () => {
    const base64 = Buffer.from(Array.from({ length: 3_000 }, (_, i) => i & 0xff)).toString("base64");
    await replaceRow(db, "t", { id: "a", data: base64, n: 7 }, 300);
    await replaceRow(
      db,
      "t",
      { id: "b", data: [base64.slice(0, 5), base64.slice(5, 1_000), base64.slice(1_000)], n: 8 },
      256,
    );
    await replaceRow(db, "t", { id: "c", data: base64, n: 9 });
    expect(stored("a")).toEqual([base64, 7]);
    expect(stored("b")).toEqual([base64, 8]);
    expect(stored("c")).toEqual([base64, 9]);
    // Replaced, not added; the pieces are gone.
    await replaceRow(db, "t", { id: "a", data: "short", n: 1 }, 100);
    expect(stored("a")).toEqual(["short", 1]);
    expect(files.get("sqlite:rows.db")!.exec("SELECT count(*) FROM temp.cache_upload")[0].values[0][0]).toBe(0);

    // The last read short, empty (the text is a multiple of the read), the only one.
    for (const size of [333, 1_000, 4_001]) expect(await read("b", size)).toBe(base64);
  });

  it("keeps text with escapes, quotes and surrogate pairs exact, also where a piece or a read cuts it", async () => {
    // 36 UTF-16 units and 41 bytes a round: pieces of 7 units and reads of 7
    // bytes share no factor with them, so over 8 rounds they end at every
    // place, inside the surrogate pair and inside each multi-byte character;
    // reads of 2 bytes spread the 4-byte character over three reads every
    // other round.
    const text = 'line\nbreak "quoted" back\\slash! Ñ€📺'.repeat(8);
    await replaceRow(db, "t", { id: "x", data: text, n: 1 }, 7);
    expect(stored("x")).toEqual([text, 1]);
    for (const size of [2, 7]) expect(await read("x", size)).toBe(text);
  });

  it("writes nothing when a piece went missing", async () => {
    await replaceRow(db, "t", { id: "a", data: "old", n: 1 });
    const losing: SqlDatabase = {
      ...db,
      execute: (query, values) =>
        query.startsWith("INSERT INTO temp.cache_upload") && values?.[1] === 1
          ? Promise.resolve({ rowsAffected: 1, lastInsertId: 0 })
          : db.execute(query, values),
    };
    await expect(replaceRow(losing, "t", { id: "a", data: "x".repeat(300), n: 2 }, 100)).rejects.toThrow(ROW_NOT_WHOLE);
    expect(stored("a")).toEqual(["old", 1]);
  });
});
