# Sourced by the benches that run the program as a user would (programbench, soak):
#
#     start_private_display FOLDER XVFB-ARGUMENTS...
#
# starts a private Xvfb on a display number it picks itself (no TCP), with the given screens and
# extensions, and openbox on it; both are added to the caller's pids array (for its clean-up),
# their output goes to FOLDER/xvfb.txt and FOLDER/openbox.txt, and DISPLAY is exported. Returns 1
# when the server has not started within 20 s.
start_private_display() {
    local folder=$1 display=
    shift
    exec 3<> <(:)
    Xvfb -displayfd 3 "$@" -nolisten tcp >"$folder/xvfb.txt" 2>&1 &
    pids+=($!)
    if ! read -r -t 20 display <&3; then
        exec 3<&-
        return 1
    fi
    exec 3<&-
    export DISPLAY=:$display
    openbox >"$folder/openbox.txt" 2>&1 &
    pids+=($!)
}
