// The 12 px icons of the backdrop bar, drawn on a 16-unit view box.

const size = { width: 12, height: 12, viewBox: "0 0 16 16", "aria-hidden": true } as const;

export function DotsIcon() {
  const at = [3, 8, 13];
  return (
    <svg {...size} fill="currentColor">
      {at.flatMap((y) => at.map((x) => <circle key={`${x},${y}`} cx={x} cy={y} r={1.2} />))}
    </svg>
  );
}

export function SolidIcon() {
  return (
    <svg {...size} fill="none" stroke="currentColor" strokeWidth={1.5}>
      <rect x={2} y={2} width={12} height={12} rx={1} />
      <line x1={4} y1={4} x2={12} y2={12} />
    </svg>
  );
}

export function LinesIcon() {
  const at = [4, 8, 12];
  return (
    <svg {...size} fill="none" stroke="currentColor" strokeWidth={1.2}>
      {at.map((y) => (
        <line key={`h${y}`} x1={2} y1={y} x2={14} y2={y} />
      ))}
      {at.map((x) => (
        <line key={`v${x}`} x1={x} y1={2} x2={x} y2={14} />
      ))}
    </svg>
  );
}
