// The sort and order a catalogue view shows, remembered under its kind's keys.
import { useCallback, useState } from "react";
import type { CatalogueKind } from "./catalogue-kinds";
import { readOrder, readSort, writeSort, type SortOrder } from "./catalogue-rules";

export interface CatalogueSort {
  sortBy: string;
  order: SortOrder;
  labels: Record<string, string>;
  /** Shows and remembers at once. */
  change(sortBy: string, order: SortOrder): void;
}

const storage = () => window.localStorage;

export function useCatalogueSort<T extends Record<string, unknown>>(kind: CatalogueKind<T>): CatalogueSort {
  const [sortBy, setSortBy] = useState<string>(() => readSort(storage(), kind.sortKeys, kind.sortLabels));
  const [order, setOrder] = useState<SortOrder>(() => readOrder(storage(), kind.sortKeys));
  const change = useCallback(
    (nextSort: string, nextOrder: SortOrder) => {
      setSortBy(nextSort);
      setOrder(nextOrder);
      writeSort(storage(), kind.sortKeys, nextSort, nextOrder);
    },
    [kind],
  );
  return { sortBy, order, labels: kind.sortLabels, change };
}
