#pragma once

class QWidget;

// Installs the Linux facilities into the Platform registry: first the clock and the clipboard, which
// any other facility may use, then in the order the host has always registered its plugins: device
// info, file dialogs, (Bluetooth advertising and scanning: none here), secure store, Google sign-in,
// hotkeys, biometrics, QR codes and camera, network info, package info, screen info, error tracking,
// key-value store, Apple sign-in, tray, URL launcher, window control.
// The window control drives `mainWindow`, which must outlive the registry's facilities.
// Throws PlatformError when the key-value store cannot be opened: the app cannot run without it.
void registerPlatformFacilities(QWidget& mainWindow);
