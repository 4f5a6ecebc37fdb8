import { useEffect, useState, type ImgHTMLAttributes, type ReactNode } from "react";
import { relay } from "../../shell";

/** An address of the relay itself: a failure there is not retried through it. */
const isLocalProxyUrl = (url: string) => url.includes("127.0.0.1");

type ImageProps = Omit<ImgHTMLAttributes<HTMLImageElement>, "src" | "onError">;

export interface ProxiedImageProps extends ImageProps {
  src: string | null | undefined;
  fallback: ReactNode;
}

type Stage =
  | { kind: "direct"; url: string }
  | { kind: "resolving"; url: string }
  | { kind: "proxied"; url: string }
  | { kind: "fallback" };

const initialStage = (src: string | null | undefined): Stage =>
  src ? { kind: "direct", url: src } : { kind: "fallback" };

/**
 * An image shown directly (without a referrer), then once through the local
 * relay when the host refuses it, then the fallback.
 */
export function ProxiedImage({ src, fallback, alt = "", ...rest }: ProxiedImageProps) {
  const [stage, setStage] = useState<Stage>(() => initialStage(src));
  const [forSrc, setForSrc] = useState(src);
  if (forSrc !== src) {
    setForSrc(src);
    setStage(initialStage(src));
  }

  useEffect(() => {
    if (stage.kind !== "resolving") return;
    let current = true;
    relay.addressFor(stage.url).then(
      (url) => {
        if (!current) return;
        console.log("Retrying image via proxy:", stage.url);
        setStage({ kind: "proxied", url });
      },
      (error) => {
        if (!current) return;
        console.warn("Failed to get proxy url for image:", error);
        setStage({ kind: "fallback" });
      },
    );
    return () => {
      current = false;
    };
  }, [stage]);

  if (stage.kind === "fallback" || stage.kind === "resolving") return <>{fallback}</>;

  const onError = () => {
    const retry = stage.kind === "direct" && !isLocalProxyUrl(stage.url);
    setStage(retry ? { kind: "resolving", url: stage.url } : { kind: "fallback" });
  };

  return <img {...rest} key={stage.url} src={stage.url} alt={alt} referrerPolicy="no-referrer" onError={onError} />;
}
