// A small in-page test runner: named cases with checks that collect failures instead of throwing.

export interface CaseResult {
  name: string;
  ok: boolean;
  failures: string[];
  notes: string[];
  ms: number;
}

export class Checks {
  readonly failures: string[] = [];
  readonly notes: string[] = [];

  that(condition: boolean, message: string): void {
    if (!condition) this.failures.push(message);
  }

  equal<T>(actual: T, expected: T, message: string): void {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    if (a !== e) this.failures.push(`${message}: got ${a}, expected ${e}`);
  }

  /** Every channel within the tolerance. */
  near(actual: readonly number[], expected: readonly number[], tolerance: number, message: string): void {
    const off = actual.some((v, i) => Math.abs(v - expected[i]!) > tolerance);
    if (off || actual.length !== expected.length) {
      this.failures.push(`${message}: got [${actual.map((v) => v.toFixed(1))}], expected [${expected.map((v) => v.toFixed(1))}] ±${tolerance}`);
    }
  }

  note(message: string): void {
    this.notes.push(message);
  }
}

export type Case = (t: Checks) => Promise<void>;

export async function runCases(cases: [string, Case][], only?: RegExp): Promise<CaseResult[]> {
  const results: CaseResult[] = [];
  for (const [name, body] of cases) {
    if (only && !only.test(name)) continue;
    const t = new Checks();
    const start = performance.now();
    try {
      await body(t);
    } catch (error) {
      t.failures.push(`threw: ${String((error as Error)?.stack ?? (error as Event)?.type ?? error)}`);
    }
    results.push({ name, ok: t.failures.length === 0, failures: t.failures, notes: t.notes, ms: performance.now() - start });
  }
  return results;
}
