import { useCallback, useEffect, useId, useRef, useState } from "react";
import { Check, FileText, Film, Link2, Loader2, Plus, Server, Trash2, Tv, Upload, Clapperboard } from "lucide-react";
import { listen } from "../../bridge";
import { addSource } from "../../data/sources/add-source";
import { editSource } from "../../data/sources/edit-source";
import type { FlowReport, FlowResult, FlowStep } from "../../data/sources/flow-steps";
import { formFor, type SourceForm } from "../../data/sources/source-form";
import { Modal } from "../../components/dialog/Modal";
import { appStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { clipboard } from "../clipboard";
import { FieldMenu, type FieldMenuState } from "./FieldMenu";
import { PLAYLIST_COLORS } from "./palette";
import { useRadioGroup } from "../../components/radio/use-radio-group";
import { StepList } from "./StepList";

type TextField = "name" | "server" | "username" | "password" | "url";

export interface PlaylistDialogFlows {
  add(form: SourceForm, report: FlowReport): Promise<FlowResult<Playlist>>;
  edit(playlist: Playlist, form: SourceForm): FlowResult<Playlist> | Promise<FlowResult<Playlist>>;
}

const defaultFlows: PlaylistDialogFlows = {
  add: (form, report) => addSource(form, report, { store: appStore }),
  edit: (playlist, form) => editSource(playlist, form, { store: appStore }),
};

interface PlaylistDialogProps {
  playlist?: Playlist;
  onClose: () => void;
  flows?: PlaylistDialogFlows;
}

const TYPES = ["xtream", "m3u"] as const;
const M3U_SOURCES = ["url", "file"] as const;
const FORMATS = [
  ["ts", "MPEG-TS (.ts)"],
  ["m3u8", "HLS (.m3u8)"],
] as const;

const stripM3uExtension = (name: string) => name.replace(/\.m3u8?$/i, "");

export function PlaylistDialog({ playlist, onClose, flows = defaultFlows }: PlaylistDialogProps) {
  const editing = !!playlist;
  const [form, setForm] = useState<SourceForm>(() => formFor(playlist));
  const [newEpgUrl, setNewEpgUrl] = useState("");
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const [steps, setSteps] = useState<FlowStep[]>([]);
  const [status, setStatus] = useState("");
  const [menu, setMenu] = useState<FieldMenuState | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const fileLabel = useId();
  const errorBox = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (error) errorBox.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);

  const set = <K extends keyof SourceForm>(key: K, value: SourceForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const typeRadios = useRadioGroup(TYPES.indexOf(form.type), (index) => set("type", TYPES[index]));
  const sourceRadios = useRadioGroup(M3U_SOURCES.indexOf(form.m3uSource ?? "url"), (index) =>
    set("m3uSource", M3U_SOURCES[index]),
  );
  const colorRadios = useRadioGroup(
    PLAYLIST_COLORS.findIndex((color) => color === form.color.toUpperCase()),
    (index) => set("color", PLAYLIST_COLORS[index]),
  );
  const formatRadios = useRadioGroup(
    FORMATS.findIndex(([value]) => value === form.streamFormat),
    (index) => set("streamFormat", FORMATS[index][0]),
  );

  // The core's playlist download reports its progress while a save runs.
  useEffect(() => {
    if (!saving) return;
    return listen<string>("m3u_download_progress", (text) => setStatus(String(text)));
  }, [saving]);

  const fieldProps = (field: TextField) => ({
    value: (form[field] as string | undefined) ?? "",
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => set(field, e.target.value),
    onContextMenu: (e: React.MouseEvent) => {
      e.preventDefault();
      setMenu({ field, x: e.clientX, y: e.clientY });
    },
    disabled: saving,
  });

  const closeMenu = useCallback(() => setMenu(null), []);

  const copyField = () => {
    if (!menu) return;
    const text = (form[menu.field as TextField] as string | undefined) ?? "";
    clipboard.writeText(text).catch((e) => console.error("[Settings] Copy failed:", e));
    setMenu(null);
  };
  const pasteField = () => {
    if (!menu) return;
    const field = menu.field as TextField;
    setMenu(null);
    clipboard.readText().then(
      (text) => set(field, text),
      (e) => console.error("[Settings] Paste failed:", e),
    );
  };

  const onFile = async (event: React.ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (!file) return;
    const text = await file.text();
    setForm((f) => ({
      ...f,
      fileName: file.name,
      fileText: text,
      name: f.name.trim() ? f.name : stripM3uExtension(file.name),
    }));
  };

  const addEpgUrl = () => {
    const url = newEpgUrl.trim();
    if (!url) return;
    set("additionalEpgUrls", [...(form.additionalEpgUrls ?? []), url]);
    setNewEpgUrl("");
  };

  const submit = async (event?: React.FormEvent) => {
    event?.preventDefault();
    if (saving) return;
    setError("");
    setSteps([]);
    setStatus("");
    setSaving(true);
    try {
      const result = editing
        ? await flows.edit(playlist!, form)
        : await flows.add(form, {
            onSteps: (s) => mounted.current && setSteps(s),
            onProgress: (t) => mounted.current && setStatus(t),
          });
      if (!mounted.current) return;
      if (result.ok) onClose();
      else setError(result.error);
    } catch (e) {
      if (mounted.current) setError(e instanceof Error ? e.message : String(e));
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const isXtream = form.type === "xtream";
  const fromFile = !isXtream && form.m3uSource === "file";
  const nameField = (
    <label className="field">
      <span className="field__label">Playlist Name</span>
      <input className="input" placeholder="My IPTV" {...fieldProps("name")} />
    </label>
  );

  const flags: { key: "includeLive" | "includeVOD" | "includeSeries"; label: string; icon: React.ReactNode }[] = [
    { key: "includeLive", label: "Live TV", icon: <Tv size={16} /> },
    { key: "includeVOD", label: "Movies", icon: <Film size={16} /> },
    { key: "includeSeries", label: "Series", icon: <Clapperboard size={16} /> },
  ];

  return (
    <Modal
      title={editing ? "Edit Playlist" : "Add Playlist"}
      onClose={onClose}
      closable={!saving}
      size="large"
      testId="playlist-dialog"
      footer={
        <>
          <button type="button" className="btn btn--ghost" onClick={onClose} disabled={saving}>
            Cancel
          </button>
          <button type="submit" form="playlist-form" className="btn btn--primary" disabled={saving}>
            {saving ? (
              <>
                <Loader2 size={16} className="spin" /> Processing...
              </>
            ) : editing ? (
              "Save Changes"
            ) : (
              "Add Playlist"
            )}
          </button>
        </>
      }
    >
      {error && (
        <div className="alert alert--error playlist-form__error" role="alert" ref={errorBox}>
          {error}
        </div>
      )}
      {saving && !editing && (
        <div className="save-panel" aria-live="polite" data-testid="save-panel">
          <div className="save-panel__head">
            <Loader2 size={20} className="spin save-panel__spinner" />
            <div>
              <p className="save-panel__name">{form.name.trim() || "New Playlist"}</p>
              <p className="save-panel__hint">Setting up your content...</p>
            </div>
          </div>
          <StepList steps={steps} />
          {status && <p className="save-panel__status">{status}</p>}
        </div>
      )}
      <form id="playlist-form" className="playlist-form" onSubmit={submit} noValidate>
        <div className="segmented" role="radiogroup" aria-label="Playlist type" onKeyDown={typeRadios.onKeyDown}>
          {TYPES.map((type, index) => (
            <button
              key={type}
              type="button"
              role="radio"
              aria-checked={form.type === type}
              tabIndex={typeRadios.tabIndexOf(index)}
              className="segmented__option"
              disabled={saving || editing}
              onClick={() => set("type", type)}
            >
              {type === "xtream" ? <Server size={16} /> : <FileText size={16} />}
              {type === "xtream" ? "Xtream Codes" : "M3U Playlist"}
            </button>
          ))}
        </div>

        {isXtream ? (
          <div className="form-grid">
            {nameField}
            <label className="field">
              <span className="field__label">Server URL</span>
              <input
                className="input"
                placeholder="http://example.com:8080"
                inputMode="url"
                {...fieldProps("server")}
              />
            </label>
            <div className="form-pair">
              <label className="field">
                <span className="field__label">Username</span>
                <input className="input" placeholder="Username" autoComplete="off" {...fieldProps("username")} />
              </label>
              <label className="field">
                <span className="field__label">Password</span>
                <input
                  className="input"
                  type="password"
                  placeholder="Password"
                  autoComplete="off"
                  {...fieldProps("password")}
                />
              </label>
            </div>
          </div>
        ) : (
          <div className="form-grid">
            <div
              className="segmented segmented--compact"
              role="radiogroup"
              aria-label="Playlist source"
              onKeyDown={sourceRadios.onKeyDown}
            >
              {M3U_SOURCES.map((source, index) => (
                <button
                  key={source}
                  type="button"
                  role="radio"
                  aria-checked={(form.m3uSource ?? "url") === source}
                  tabIndex={sourceRadios.tabIndexOf(index)}
                  className="segmented__option"
                  disabled={saving || editing}
                  onClick={() => set("m3uSource", source)}
                >
                  {source === "url" ? <Link2 size={15} /> : <Upload size={15} />}
                  {source === "url" ? "M3U URL" : "Upload File"}
                </button>
              ))}
            </div>
            {fromFile ? (
              <div className="field">
                <span className="field__label" id={fileLabel}>
                  Select M3U File
                </span>
                <input
                  ref={fileInput}
                  type="file"
                  aria-labelledby={fileLabel}
                  accept=".m3u,.m3u8"
                  className="visually-hidden"
                  onChange={onFile}
                  tabIndex={-1}
                />
                <button
                  type="button"
                  className="file-drop"
                  onClick={() => fileInput.current?.click()}
                  disabled={saving}
                >
                  <Upload size={18} />
                  {form.fileText !== undefined ? form.fileName || "File Selected" : "Click to upload .m3u file"}
                </button>
              </div>
            ) : (
              <label className="field">
                <span className="field__label">M3U URL</span>
                <input
                  className="input"
                  placeholder="http://example.com/playlist.m3u"
                  inputMode="url"
                  {...fieldProps("url")}
                />
              </label>
            )}
            {nameField}
          </div>
        )}

        <fieldset className="form-block">
          <legend className="field__label">Content to Import</legend>
          <div className="chip-row">
            {flags.map(({ key, label, icon }) => (
              <button
                key={key}
                type="button"
                role="checkbox"
                aria-checked={form[key]}
                className="chip"
                disabled={saving}
                onClick={() => set(key, !form[key])}
              >
                {icon}
                {label}
                {form[key] && <Check size={14} className="chip__check" />}
              </button>
            ))}
          </div>
        </fieldset>

        <fieldset className="form-block">
          <legend className="field__label">Playlist Color</legend>
          <p className="field__hint">Helps identify channels from this playlist</p>
          <div className="swatches" role="radiogroup" aria-label="Playlist Color" onKeyDown={colorRadios.onKeyDown}>
            {PLAYLIST_COLORS.map((color, index) => (
              <button
                key={color}
                type="button"
                role="radio"
                aria-checked={form.color.toUpperCase() === color}
                tabIndex={colorRadios.tabIndexOf(index)}
                aria-label={color}
                className="swatch"
                style={{ background: color }}
                disabled={saving}
                onClick={() => set("color", color)}
              >
                {form.color.toUpperCase() === color && <Check size={14} />}
              </button>
            ))}
          </div>
        </fieldset>

        {!isXtream && (
          <fieldset className="form-block">
            <legend className="field__label">Stream Output Format</legend>
            <div
              className="segmented"
              role="radiogroup"
              aria-label="Stream Output Format"
              onKeyDown={formatRadios.onKeyDown}
            >
              {FORMATS.map(([value, label], index) => (
                <button
                  key={value}
                  type="button"
                  role="radio"
                  aria-checked={form.streamFormat === value}
                  tabIndex={formatRadios.tabIndexOf(index)}
                  className="segmented__option"
                  disabled={saving}
                  onClick={() => set("streamFormat", value)}
                >
                  {label}
                </button>
              ))}
            </div>
            <p className="field__hint">HLS supports subtitles better.</p>
          </fieldset>
        )}

        <label className="field">
          <span className="field__label">Primary EPG XML URL (Optional)</span>
          <input
            className="input"
            placeholder="http://example.com/epg.xml"
            value={form.epgUrl ?? ""}
            onChange={(e) => set("epgUrl", e.target.value)}
            disabled={saving}
          />
          <span className="field__hint">Custom XMLTV/EPG guide URL</span>
        </label>

        <label className="field">
          <span className="field__label">Guide time shift</span>
          <input
            className="input"
            type="number"
            min={-12}
            max={14}
            step={1}
            value={form.guideTimeShift ?? 0}
            onChange={(e) => set("guideTimeShift", e.target.value === "" ? 0 : Number(e.target.value))}
            disabled={saving}
          />
          <span className="field__hint">Hours added to this source&apos;s guide times (−12 to +14)</span>
        </label>

        <div className="field">
          <span className="field__label">Additional EPG Sources</span>
          {(form.additionalEpgUrls ?? []).length > 0 && (
            <ul className="epg-list">
              {(form.additionalEpgUrls ?? []).map((url, i) => (
                <li key={`${url}-${i}`} className="epg-list__item">
                  <span className="epg-list__url">{url}</span>
                  <button
                    type="button"
                    className="icon-btn icon-btn--small icon-btn--danger"
                    aria-label={`Remove ${url}`}
                    disabled={saving}
                    onClick={() =>
                      set(
                        "additionalEpgUrls",
                        (form.additionalEpgUrls ?? []).filter((_, j) => j !== i),
                      )
                    }
                  >
                    <Trash2 size={15} />
                  </button>
                </li>
              ))}
            </ul>
          )}
          <div className="epg-add">
            <input
              className="input"
              placeholder="Add another EPG URL..."
              value={newEpgUrl}
              disabled={saving}
              onChange={(e) => setNewEpgUrl(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  addEpgUrl();
                }
              }}
            />
            <button type="button" className="btn" onClick={addEpgUrl} disabled={saving}>
              <Plus size={16} /> Add
            </button>
          </div>
          <span className="field__hint">
            💡 Provide custom EPG/XMLTV URLs if your provider's built-in EPG is incomplete
          </span>
        </div>
      </form>
      {menu && <FieldMenu menu={menu} onCopy={copyField} onPaste={pasteField} onClose={closeMenu} />}
    </Modal>
  );
}
