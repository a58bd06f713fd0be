# The local store for end-to-end scripts, sourced. The program's build points at one fixed
# origin (https://localhost:8443), so only one store may serve there at a time on the whole
# machine: start_store takes a lock first, and the store and everything started after it
# inherit the lock, so it is held for as long as the store runs.
#   start_store STORE_EXECUTABLE FOLDER [OPTION...]   the store's output goes to FOLDER/store.log;
#                                                     the options go to the store
#   stop_store                                        for the caller's EXIT trap
store_lock_file=/tmp/orvo-velm-local-store-8443.lock
store_pid=""

start_store () {
    local store=$1 folder=$2
    shift 2
    hold_store_port
    "$store" --auto-approve "$@" > "$folder/store.log" 2>&1 &
    store_pid=$!

    for _ in $(seq 1 300); do
        grep -q "local store at" "$folder/store.log" && return 0
        kill -0 "$store_pid" 2>/dev/null || { echo "the local store did not start:"; cat "$folder/store.log"; return 1; }
        sleep 0.1
    done

    echo "the local store took too long to start"; cat "$folder/store.log"
    return 1
}

# Takes the lock without starting the store: nothing else serves the program's origin then.
# A second call keeps the lock already held (a second open of the file would wait for it).
store_lock=""
hold_store_port () {
    [ -n "$store_lock" ] && return 0
    # flock needs no write access: a lock file made by another user is opened for reading, so
    # runs of different users still take turns.
    if [ -e "$store_lock_file" ]; then
        exec {store_lock}< "$store_lock_file"
    else
        exec {store_lock}> "$store_lock_file"
    fi
    # Another run may hold the port for one whole script; wait that long at most.
    flock -w 240 "$store_lock" || { echo "the local store's port stayed taken by another run"; return 1; }
}

stop_store () {
    if [ -n "$store_pid" ]; then
        kill "$store_pid" 2>/dev/null || true
        wait "$store_pid" 2>/dev/null || true
    fi
}
