// Earlier versions kept guide data in the web view's object store; those
// databases are deleted at start.
export async function deleteOldGuideDatabases(factory: IDBFactory | undefined = globalThis.indexedDB): Promise<void> {
  try {
    if (!factory?.databases) return;
    const databases = await factory.databases();
    for (const { name } of databases) {
      if (name && (name.includes("epg") || name.includes("EPG"))) factory.deleteDatabase(name);
    }
  } catch (error) {
    console.error("[App] Failed to clean old cache:", error);
  }
}
