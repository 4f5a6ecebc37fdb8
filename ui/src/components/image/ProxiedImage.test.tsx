import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { ProxiedImage } from "./ProxiedImage";

const fallback = <span data-testid="fallback">TV</span>;
const relay = (args: Record<string, unknown>) =>
  `http://127.0.0.1:9000/stream?url=${encodeURIComponent(String(args.originalUrl))}`;

describe("ProxiedImage", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    bridge?.restore();
    vi.restoreAllMocks();
  });

  it("shows the address directly without a referrer, then through the relay, then the fallback", async () => {
    bridge = installFakeBridge({ get_proxy_url: relay });
    vi.spyOn(console, "log").mockImplementation(() => {});
    render(<ProxiedImage src="http://logos.example/a.png" fallback={fallback} alt="A" />);
    const direct = screen.getByRole("img", { name: "A" });
    expect(direct).toHaveAttribute("src", "http://logos.example/a.png");
    expect(direct).toHaveAttribute("referrerpolicy", "no-referrer");

    fireEvent.error(direct);
    const proxied = await screen.findByRole("img", { name: "A" });
    expect(proxied.getAttribute("src")).toBe("http://127.0.0.1:9000/stream?url=http%3A%2F%2Flogos.example%2Fa.png");
    expect(bridge.calls).toEqual([{ name: "get_proxy_url", args: { originalUrl: "http://logos.example/a.png" } }]);

    fireEvent.error(proxied);
    expect(screen.getByTestId("fallback")).toBeInTheDocument();
    expect(bridge.calls).toHaveLength(1);
  });

  it("never proxies a relay address again and shows the fallback when the relay cannot be asked", async () => {
    bridge = installFakeBridge({ get_proxy_url: () => new CommandFailure("Proxy not started") });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { rerender } = render(<ProxiedImage src="http://127.0.0.1:9000/stream?url=x" fallback={fallback} alt="L" />);
    fireEvent.error(screen.getByRole("img", { name: "L" }));
    expect(screen.getByTestId("fallback")).toBeInTheDocument();
    expect(bridge.calls).toHaveLength(0);

    rerender(<ProxiedImage src="http://other.example/b.png" fallback={fallback} alt="L" />);
    fireEvent.error(screen.getByRole("img", { name: "L" }));
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    expect(screen.getByTestId("fallback")).toBeInTheDocument();

    rerender(<ProxiedImage src={null} fallback={fallback} alt="L" />);
    expect(screen.queryByRole("img")).toBeNull();
  });
});
