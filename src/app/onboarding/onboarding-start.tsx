import { ShieldCheck } from "lucide-react";
import { useI18n } from "../lib/i18n";
import { FadeUp, ForwardButton, OutlinedButton, StepColumn } from "./parts";

export function OnboardingStart({ onNext, onBack }: { onNext: () => void; onBack: () => void }) {
  const { t } = useI18n();
  return (
    <StepColumn>
      <FadeUp delay={0} duration={0.5}>
        <div className="flex size-16 items-center justify-center rounded-2xl bg-accent/15 text-accent">
          <ShieldCheck aria-hidden className="size-8" />
        </div>
      </FadeUp>
      <FadeUp delay={0.08} duration={0.4}>
        <h1 className="mt-6 text-3xl font-bold">{t("start")}</h1>
      </FadeUp>
      <FadeUp delay={0.12} duration={0.4}>
        <p className="mt-3 max-w-sm text-sm text-zinc-500 dark:text-zinc-400">{t("freeAppDesc")}</p>
      </FadeUp>
      <FadeUp delay={0.18} duration={0.4} className="mt-8">
        <ForwardButton onClick={onNext}>{t("start")}</ForwardButton>
      </FadeUp>
      <FadeUp delay={0.25} duration={0.4} className="mt-3">
        <OutlinedButton onClick={onBack}>{t("back")}</OutlinedButton>
      </FadeUp>
    </StepColumn>
  );
}
