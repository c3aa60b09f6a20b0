import { Camera, Download, Pencil, type LucideIcon } from "lucide-react";
import { useI18n, type TextKey } from "../lib/i18n";
import { FadeUp, ForwardButton, OutlinedButton, StepColumn } from "./parts";
import { ThemeToggle } from "./theme-toggle";

const features: [LucideIcon, TextKey, TextKey][] = [
  [Camera, "featureQuickCaptureTitle", "featureQuickCaptureDesc"],
  [Pencil, "featureEditInstantTitle", "featureEditInstantDesc"],
  [Download, "featureShareTouchTitle", "featureShareTouchDesc"],
];

export function OnboardingFeatures({ onNext, onBack }: { onNext: () => void; onBack: () => void }) {
  const { t } = useI18n();
  return (
    <StepColumn>
      <ThemeToggle />
      <FadeUp delay={0} duration={0.4}>
        <h1 className="text-3xl font-bold">{t("whatCanYouDo")}</h1>
      </FadeUp>
      <FadeUp delay={0.08} duration={0.4}>
        <p className="mt-2 text-sm text-zinc-500 dark:text-zinc-400">{t("whatCanYouDoDesc")}</p>
      </FadeUp>
      <div className="mt-8 flex w-full max-w-md flex-col gap-3">
        {features.map(([Icon, title, desc], index) => (
          <FadeUp key={title} delay={0.12 + 0.1 * index} duration={0.4}>
            <div className="flex items-start gap-3 rounded-xl border border-zinc-200 bg-white p-4 text-left dark:border-zinc-800 dark:bg-zinc-900">
              <div className="flex size-9 shrink-0 items-center justify-center rounded-lg bg-accent/15 text-accent">
                <Icon aria-hidden className="size-[18px]" />
              </div>
              <div>
                <p className="text-sm font-semibold">{t(title)}</p>
                <p className="mt-0.5 text-xs text-zinc-500 dark:text-zinc-400">{t(desc)}</p>
              </div>
            </div>
          </FadeUp>
        ))}
      </div>
      <FadeUp delay={0.5} duration={0.4} className="mt-8 flex gap-3">
        <OutlinedButton onClick={onBack}>{t("back")}</OutlinedButton>
        <ForwardButton onClick={onNext}>{t("next")}</ForwardButton>
      </FadeUp>
    </StepColumn>
  );
}
