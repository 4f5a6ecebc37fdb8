// Programme reminders, kept in the web view's object store (records in the
// clear; a reminder holds no secret).
export interface ReminderRecord {
  id: number;
  programId: string;
  channelId: string;
  channelName: string;
  programTitle: string;
  startTime: number;
  endTime: number;
  reminderTime: number;
  notified: boolean;
  createdAt: number;
}

export type NewReminder = Omit<ReminderRecord, "id" | "notified" | "createdAt">;

export interface ReminderRecordStore {
  /** Adds `notified` false and `createdAt` now; the new key. Fails towards the caller. */
  add(record: NewReminder): Promise<number>;
  remove(id: number): Promise<void>;
  firstForProgram(programId: string): Promise<ReminderRecord | null>;
  all(): Promise<ReminderRecord[]>;
}

export const REMINDER_DB = "ZozediVURE_Cache";
export const REMINDER_DB_VERSION = 5;
export const REMINDER_STORE = "epg_reminders";
const TAG = "[ReminderService]";

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error("object store request failed"));
  });
}

export function indexedDbReminderStore(
  factory: () => IDBFactory | undefined = () => globalThis.indexedDB,
  now: () => number = Date.now,
): ReminderRecordStore {
  let opening: Promise<IDBDatabase> | null = null;
  const open = () => {
    opening ??= new Promise<IDBDatabase>((resolve, reject) => {
      const idb = factory();
      if (!idb) throw new Error("the object store is not available");
      const req = idb.open(REMINDER_DB, REMINDER_DB_VERSION);
      req.onupgradeneeded = () => {
        const db = req.result;
        if (db.objectStoreNames.contains(REMINDER_STORE)) return;
        const store = db.createObjectStore(REMINDER_STORE, { keyPath: "id", autoIncrement: true });
        for (const index of ["programId", "channelId", "startTime", "notified"]) {
          store.createIndex(index, index, { unique: false });
        }
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error ?? new Error("the reminder database did not open"));
    });
    opening.catch(() => (opening = null));
    return opening;
  };
  const store = async (mode: IDBTransactionMode) =>
    (await open()).transaction(REMINDER_STORE, mode).objectStore(REMINDER_STORE);

  return {
    async add(record) {
      try {
        const key = await request((await store("readwrite")).add({ ...record, notified: false, createdAt: now() }));
        return Number(key);
      } catch (error) {
        console.error(`${TAG} Failed to add reminder:`, error);
        throw error;
      }
    },
    async remove(id) {
      try {
        await request((await store("readwrite")).delete(id));
      } catch (error) {
        console.error(`${TAG} Failed to remove reminder:`, error);
      }
    },
    async firstForProgram(programId) {
      try {
        const found = await request((await store("readonly")).index("programId").get(programId));
        return (found as ReminderRecord | undefined) ?? null;
      } catch (error) {
        console.error(`${TAG} Failed to read reminder:`, error);
        return null;
      }
    },
    async all() {
      try {
        return (await request((await store("readonly")).getAll())) as ReminderRecord[];
      } catch (error) {
        console.error(`${TAG} Failed to read reminders:`, error);
        return [];
      }
    },
  };
}
