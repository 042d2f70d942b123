#pragma once

class QMainWindow;

namespace QuillboxApp {

// Runs the app's start-up inside the host's main window. Answers false when start-up failed and
// the process should end with a failure status.
bool start(QMainWindow& window);

} // namespace QuillboxApp
