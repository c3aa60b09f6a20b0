import { useI18n } from "../lib/i18n";
import { FadeUp, ForwardButton, OutlinedButton, StepColumn } from "./parts";
import { ThemeToggle } from "./theme-toggle";

function Logo() {
  return (
    <div className="flex size-20 items-center justify-center rounded-xl bg-accent">
      <svg viewBox="0 0 64 64" className="size-14" fill="none" stroke="white" strokeWidth="3" strokeLinecap="round" aria-hidden>
        <rect x="5" y="14" width="14" height="36" rx="4" />
        <rect x="45" y="14" width="14" height="36" rx="4" />
        <line x1="19" y1="32" x2="45" y2="32" strokeOpacity="0.5" />
        <text x="32" y="27" textAnchor="middle" fontSize="13" fontWeight="700" fill="white" stroke="none" fontFamily="sans-serif">
          LC
        </text>
      </svg>
    </div>
  );
}

export function OnboardingWelcome({ onNext, onSkip }: { onNext: () => void; onSkip: () => void }) {
  const { t } = useI18n();
  return (
    <StepColumn>
      <ThemeToggle />
      <FadeUp delay={0} duration={0.5}>
        <Logo />
      </FadeUp>
      <FadeUp delay={0.1} duration={0.5}>
        <h1 className="mt-6 text-4xl font-bold">LumaCrest</h1>
      </FadeUp>
      <FadeUp delay={0.2} duration={0.5}>
        <p className="mt-3 max-w-sm text-base text-zinc-500 dark:text-zinc-400">{t("slide1Desc")}</p>
      </FadeUp>
      <FadeUp delay={0.3} duration={0.5} className="mt-8 flex gap-3">
        <OutlinedButton onClick={onSkip}>{t("skip")}</OutlinedButton>
        <ForwardButton onClick={onNext}>{t("next")}</ForwardButton>
      </FadeUp>
    </StepColumn>
  );
}
