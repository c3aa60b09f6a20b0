// A stand-in for the desktop shell's page bridge: records every call and lets a test send events.

export interface BridgeCall {
  command: string;
  args: Record<string, unknown> | undefined;
}

export interface FakeBridge {
  calls: BridgeCall[];
  /** Commands called, in order, without their arguments. */
  commands(): string[];
  emit(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

export function installFakeBridge(label = "main"): FakeBridge {
  const calls: BridgeCall[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  window.__LUMACREST__ = {
    label,
    invoke(command, args) {
      calls.push({ command, args });
      return Promise.resolve(null);
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return Promise.resolve(() => {
        set.delete(handler);
      });
    },
  };
  return {
    calls,
    commands: () => calls.map((c) => c.command),
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall() {
      delete window.__LUMACREST__;
    },
  };
}
