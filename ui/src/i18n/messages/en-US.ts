// English texts. This table defines the message keys: every other language must give a text for
// each of them (the compiler checks it). Keys are grouped in the dictionary's joining order.
export const enUS = {
  // Common dialog words
  OK: 'OK',
  Cancel: 'Cancel',
  Discard: 'Discard',
  Save: 'Save',
  'Not set': 'Not set',
  'Untitled Picture': 'Untitled Picture',

  // Title bar and property editors
  'titlebar-new-project': 'New Project',
  'titlebar-open-project': 'Open...',
  'titlebar-open-recent': 'Open Recent',
  'titlebar-language': 'Language',
  'titlebar-save': 'Save',
  'titlebar-save-as': 'Save As...',
  'titlebar-edit-floor-name': 'Floor Name',
  'titlebar-edit-width': 'Width',
  'titlebar-edit-height': 'Height',
  'titlebar-edit-default-locator-height': 'Default Locator Height',
  'titlebar-edit-default-locator-angles-yaw': 'Default Locator Yaw',
  'titlebar-edit-default-locator-angles-pitch': 'Default Locator Pitch',
  'titlebar-edit-default-locator-angles-roll': 'Default Locator Roll',
  'titlebar-edit-locator-name': 'Locator Name',
  'titlebar-edit-yaw': 'Yaw',
  'titlebar-edit-pitch': 'Pitch',
  'titlebar-edit-roll': 'Roll',
  'titlebar-edit-image-name': 'Image Name',
  'titlebar-save-alert-message':
    'Current project has unsaved changes. Are you sure you want to save the project?',
  Rotation: 'Rotation',

  // Sidebar
  'sidebar-item-locators': 'Locators',
  'sidebar-item-images': 'Images',
  'sidebar-item-dimensions': 'Dimensions',
  'sidebar-item-floors': 'Floors',
  'sidebar-Constraints': 'Constraints',
  'sidebar-item-devices': 'Devices',
  'sidebar-item-beacons': 'Tags',
  'sidebar-Settings': 'Settings',
  'sidebar-item-deploy': 'Deploy',

  // Stage context menu
  'context-menu-add-locator': 'Add Locator',
  'context-menu-add-picture': 'Add Picture...',
  'context-menu-add-floor': 'Add Floor...',
  'context-menu-add-dimension': 'Add Dimension',
  'context-menu-add-text': 'Add Text',
  'context-menu-add-element': 'Add Element',
  'context-menu-set-origin-to-current-position': 'Set Current Position as Origin',

  // General actions
  Add: 'Add',
  Edit: 'Edit',
  Delete: 'Delete',
  PREV: 'Prev',
  NEXT: 'Next',
  Total: 'Total',
  Pages: 'Pages',
  Refresh: 'Refresh',
  Confirm: 'Confirm',
  'Confirm Deletion': 'Confirm Deletion',
  'Batch Delete': 'Batch Delete',
  'Confirm Batch Deletion': 'Confirm Batch Deletion',
  Duplicate: 'Duplicate',

  // Device management
  'context-menu-channel': 'Channel Settings',
  'context-menu-network': 'Network Settings',
  'context-menu-heartbeat': 'Heartbeat Settings',
  'context-menu-mac': 'MAC Address',
  'context-menu-dfu': 'Device Firmware Upgrade...',
  'context-menu-restart': 'Restart',
  'context-menu-reset-factory': 'Reset to Factory Settings',
  'Configured successfully': 'Configured successfully',
  'Configuration failed': 'Configuration failed',
  'Configuration timeout': 'Configuration timeout',
  'Configured and restarting': 'Configured and restarting',
  Model: 'Model',
  Version: 'Version',
  'Scan Channel': 'Scan Channel',
  IP: 'IP',
  DHCP: 'DHCP',
  Subnet: 'Subnet Mask',
  'Default Gateway': 'Default Gateway',
  'NAT Address': 'NAT Address',
  'NAT Heartbeat Interval': 'NAT Heartbeat Interval',
  Status: 'Status',
  Datetime: 'Datetime',
  UPDATE_START: 'Upgrade Started',
  UPDATE_FAIL: 'Upgrade Failed',
  Restarting: 'Restarting...',
  Restarted: 'Restarted',
  'Restart timeout': 'Restart timeout',
  'Sending command': 'Sending command…',
  'Reset successfully': 'Reset successfully',
  'Reset timeout': 'Reset timeout',
  Method: 'Method',
  'Receiving Window': 'Receiving Window',
  Whitening: 'Whitening',
  Channel: 'Channel',
  'Receiving Mode': 'Receiving Mode',
  Frequency: 'Frequency',
  Power: 'Power',
  'Battery Level': 'Battery Level',
  'Height (m)': 'Height (m)',
  'All Channels': 'All Channels',
  Failed: 'Failed',
  Success: 'Success',
  'In queue': 'In queue',
  Timeout: 'Timeout',
  'Custom Data must be a hexadecimal string.': 'Custom Data must be a hexadecimal string.',
  Configure: 'Configure',
  Height: 'Height',
  'Send Custom Data': 'Send Custom Data',
  'Copy MAC': 'Copy MAC',

  // Deployment
  'TQS Service Address': 'TQS Service Address',
  Password: 'Password',
  'Check Connection': 'Check Connection',
  'Check Success': 'Success',
  'Check Failed': 'Failed',
  'Save Settings': 'Save Settings',
  Saved: 'Saved',
  'GIS settings': 'GIS Settings',
  Longitude: 'Longitude',
  Latitude: 'Latitude',
  Angle: 'Angle',
  'Save GIS settings': 'Save GIS Settings',
  '3D Position Config': '3D Position',
  'Connecting to server': 'Connecting to Server',
  'Uploading files': 'Uploading Files',
  'Restarting service': 'Restarting Service',
  '3D Mode': '3D Mode',
  // Coverage heatmap
  Coverage: 'Coverage',

  // Beacon management
  'Height must be in metres with at most one decimal': 'Height must be in metres with at most one decimal',
  'Height must be between -3276.8 and 3276.7 m': 'Height must be between -3276.8 and 3276.7 m',

  // Plan editor: picture files, floor size limits, scale calibration
  'context-menu-select-picture': 'Select a Picture',
  'context-menu-image': 'Pictures',
  'Width must not exceed 2000 m': 'Width must not exceed 2000 m',
  'Height must not exceed 2000 m': 'Height must not exceed 2000 m',
  'The picture cannot be read': 'The picture cannot be read',
  'The picture file is larger than 100 MB': 'The picture file is larger than 100 MB',
  'The picture has more than 100 megapixels': 'The picture has more than 100 megapixels',
  'Calibrate scale...': 'Calibrate Scale...',
  'Distance between the two points (m)': 'Distance between the two points (m)',
  'Distance must be a positive number': 'Distance must be a positive number',
  'The two points are the same': 'The two points are the same',

  // Recovery of unsaved work
  'recovery-found-message': 'Unsaved work from an earlier run was found. Restore it?',
  'recovery-restore': 'Restore',
  'recovery-never-saved': 'Never saved',
  'recovery-write-failed': 'Unsaved work cannot be kept for recovery',
  'recovery-set-aside': 'A damaged recovery file was set aside',
} as const;

/** Every key of the dictionary. */
export type DictionaryKey = keyof typeof enUS;

/** A complete language table. */
export type MessageTable = Record<DictionaryKey, string>;

/** The one key that has no Japanese or Korean text; it shows as itself there. */
export type MessageTableWithoutRestartNotice = Omit<MessageTable, 'Configured and restarting'>;
