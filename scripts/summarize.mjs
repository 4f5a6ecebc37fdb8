// Adds up the results of all suites into one line and sets the exit status.
// With KESTRO_NO_SKIPS=1 (CI, where setup installs everything the tests
// need: keyring, mpv, browsers) a skipped test counts as failed.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
const noSkips = process.env.KESTRO_NO_SKIPS === "1";
const total = { passed: 0, failed: 0, skipped: 0 };
const skippedNames = [];
const add = (suite, passed, failed, skipped) => {
  total.passed += passed;
  total.failed += failed;
  total.skipped += skipped;
  console.log(`${suite}: ${passed} passed, ${failed} failed, ${skipped} skipped`);
};
const missing = (suite) => add(`${suite} (no results: the suite did not run)`, 0, 1, 0);

const checks = join(dir, "checks.txt");
if (existsSync(checks)) {
  const line = readFileSync(checks, "utf8").match(/^checks: (\d+) passed, (\d+) failed$/m);
  if (line) add("habits", Number(line[1]), Number(line[2]), 0);
  else missing("habits");
} else missing("habits");

const ctest = join(dir, "ctest.xml");
if (existsSync(ctest)) {
  const xml = readFileSync(ctest, "utf8");
  const suite = xml.match(/<testsuite\b[^>]*>/)?.[0] ?? "";
  const attr = (name) => Number(suite.match(new RegExp(`\\b${name}="(\\d+)"`))?.[1] ?? 0);
  const tests = attr("tests"), failures = attr("failures") + attr("errors"), skipped = attr("skipped") + attr("disabled");
  for (const m of xml.matchAll(/<testcase\b[^>]*\bname="([^"]*)"[^>]*>\s*<skipped\b/g)) skippedNames.push(`core: ${m[1]}`);
  add("core", tests - failures - skipped, failures, skipped);
} else missing("core");

const vitest = join(dir, "vitest.json");
if (existsSync(vitest)) {
  const r = JSON.parse(readFileSync(vitest, "utf8"));
  const failedSuites = (r.testResults ?? []).filter((t) => t.status === "failed" && t.assertionResults.length === 0).length;
  for (const file of r.testResults ?? []) {
    for (const a of file.assertionResults ?? []) {
      if (a.status === "pending" || a.status === "skipped" || a.status === "todo") skippedNames.push(`interface: ${a.fullName}`);
    }
  }
  add("interface", r.numPassedTests, r.numFailedTests + failedSuites, r.numPendingTests + r.numTodoTests);
} else missing("interface");

const e2e = join(dir, "e2e.tap");
if (existsSync(e2e)) {
  const tap = readFileSync(e2e, "utf8");
  const count = (name) => Number(tap.match(new RegExp(`^# ${name} (\\d+)`, "m"))?.[1] ?? 0);
  for (const m of tap.matchAll(/^\s*ok \d+ - (.*?) # (?:SKIP|TODO)\b/gm)) skippedNames.push(`end-to-end: ${m[1]}`);
  add("end-to-end", count("pass"), count("fail") + count("cancelled"), count("skipped") + count("todo"));
} else missing("end-to-end");

if (skippedNames.length > 0) {
  console.log(`skipped:\n${skippedNames.map((name) => `  ${name}`).join("\n")}`);
}
if (noSkips && total.skipped > 0) {
  console.log(`${total.skipped} skipped test(s) count as failed here (KESTRO_NO_SKIPS=1): their environment is missing`);
  total.failed += total.skipped;
  total.skipped = 0;
}

console.log(`${total.passed} passed, ${total.failed} failed, ${total.skipped} skipped`);
process.exit(total.failed > 0 ? 1 : 0);
