import { useEffect, useState, type ReactNode } from "react";
import { nextStep, initialStep, type RouterStep } from "../lib/onboarding/router";
import { readSetting, writeSetting } from "../lib/settings";
import { storageKeys } from "../lib/storage";
import { OnboardingFeatures } from "./onboarding-features";
import { OnboardingStart } from "./onboarding-start";
import { OnboardingWelcome } from "./onboarding-welcome";

/** The main page "/": the onboarding until it was finished once, then the editor. */
export function PageRouter({ editor }: { editor: () => ReactNode }) {
  const [step, setStep] = useState<RouterStep | null>(null);

  useEffect(() => setStep(initialStep(readSetting(storageKeys.onboardingDone))), []);
  useEffect(() => {
    if (step === 3) writeSetting(storageKeys.onboardingDone, "1");
  }, [step]);

  switch (step) {
    case null:
      return null;
    case 0:
      return <OnboardingWelcome onNext={() => setStep(nextStep(0, "next"))} onSkip={() => setStep(nextStep(0, "skip"))} />;
    case 1:
      return <OnboardingFeatures onNext={() => setStep(nextStep(1, "next"))} onBack={() => setStep(nextStep(1, "back"))} />;
    case 2:
      return <OnboardingStart onNext={() => setStep(nextStep(2, "next"))} onBack={() => setStep(nextStep(2, "back"))} />;
    case 3:
      return editor();
  }
}
