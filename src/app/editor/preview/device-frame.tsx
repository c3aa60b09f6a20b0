import { deviceFrameLayout, deviceScreenWidth } from "../../lib/render/devices";
import { DisplayPicture } from "./display-picture";

export interface DeviceFrameProps {
  /** A catalogue id (`mockupDevices`). */
  device: string;
  /** A frame colour id (`frameColors`). */
  color: string;
  image: string;
  /** The display copy's longest side at most. */
  limit: number;
}

const pictureStyle = { display: "block", width: "100%", height: "100%", objectFit: "contain" } as const;
const unknownDeviceStyle = { display: "block", width: `${deviceScreenWidth}px` } as const;

/** The picture letterboxed on the screen of a device, with the device's notch, buttons and stand. */
export function DeviceFrame({ device, color, image, limit }: DeviceFrameProps) {
  const layout = deviceFrameLayout(device, color);
  if (!layout) {
    // Only damaged stored settings name an unknown device: show the picture alone at a screen's width.
    return (
      <div className="flex select-none flex-col items-center" data-device="unknown">
        <DisplayPicture image={image} limit={limit} label="" style={unknownDeviceStyle} />
      </div>
    );
  }
  return (
    <div className="flex select-none flex-col items-center" style={{ userSelect: "none" }} data-device={device}>
      <div style={layout.frame} data-part="frame">
        <div style={layout.screen} data-part="screen">
          <DisplayPicture image={image} limit={limit} label="" style={pictureStyle} />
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
