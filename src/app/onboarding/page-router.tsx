import { startTransition, useEffect, useState, type ReactNode } from "react";
import { nextStep, initialStep, type RouterStep } from "../lib/onboarding/router";
import { readSetting, writeSetting } from "../lib/settings";
import { storageKeys } from "../lib/storage";
import { OnboardingFeatures } from "./onboarding-features";
import { OnboardingStart } from "./onboarding-start";
import { OnboardingWelcome } from "./onboarding-welcome";

/** The main page "/": the onboarding until it was finished once, then the editor. */
export function PageRouter({ editor }: { editor: () => ReactNode }) {
  // Read before the first render, so the first frame is already the right step.
  const [step, setStep] = useState<RouterStep>(() => initialStep(readSetting(storageKeys.onboardingDone)));
  // A step that is not ready yet (the editor's code still loading) keeps the current one on screen.
  const go = (next: RouterStep) => startTransition(() => setStep(next));
  useEffect(() => {
    if (step === 3) writeSetting(storageKeys.onboardingDone, "1");
  }, [step]);

  switch (step) {
    case 0:
      return <OnboardingWelcome onNext={() => go(nextStep(0, "next"))} onSkip={() => go(nextStep(0, "skip"))} />;
    case 1:
      return <OnboardingFeatures onNext={() => go(nextStep(1, "next"))} onBack={() => go(nextStep(1, "back"))} />;
    case 2:
      return <OnboardingStart onNext={() => go(nextStep(2, "next"))} onBack={() => go(nextStep(2, "back"))} />;
    case 3:
      return editor();
  }
}
