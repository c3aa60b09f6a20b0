import { deviceFrameLayout, deviceScreenWidth } from "../../lib/render/devices";

export interface DeviceFrameProps {
  /** A catalogue id (`mockupDevices`). */
  device: string;
  /** A frame colour id (`frameColors`). */
  color: string;
  image: string;
}

const pictureStyle = { display: "block", width: "100%", height: "100%", objectFit: "contain" } as const;

/** The picture letterboxed on the screen of a device, with the device's notch, buttons and stand. */
export function DeviceFrame({ device, color, image }: DeviceFrameProps) {
  const layout = deviceFrameLayout(device, color);
  if (!layout) {
    // Only damaged stored settings name an unknown device: show the picture alone at a screen's width.
    return (
      <div className="flex select-none flex-col items-center" data-device="unknown">
        <img src={image} alt="" draggable={false} style={{ display: "block", width: `${deviceScreenWidth}px` }} />
      </div>
    );
  }
  return (
    <div className="flex select-none flex-col items-center" style={{ userSelect: "none" }} data-device={device}>
      <div style={layout.frame} data-part="frame">
        <div style={layout.screen} data-part="screen">
          <img src={image} alt="" draggable={false} style={pictureStyle} />
        </div>
        {layout.notch && <div style={layout.notch} data-part="notch" />}
        {layout.sideButtons.map((style, i) => (
          <div key={i} style={style} data-part="side-button" />
        ))}
      </div>
      {layout.stand.map((style, i) => (
        <div key={i} style={style} className="bg-[#9f9fa9] dark:bg-[#52525c]" data-part="stand" />
      ))}
    </div>
  );
}
