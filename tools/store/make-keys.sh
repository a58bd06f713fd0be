#!/usr/bin/env bash
# Makes the local store's keys once, in the folder given:
#   ca.pem / ca.key          a CA the client build trusts as its extra CA file
#   server.pem / server.key  the store's TLS certificate for localhost and 127.0.0.1
#   update.key               the Ed25519 key that signs the demo self-update release
# Prints the update key's public half as 44 Base64 characters.
set -euo pipefail
home="$1"
mkdir -p "$home"
cd "$home"

if [ ! -s ca.pem ] || [ ! -s ca.key ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
        -subj "/CN=Orvo Velm local store CA" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout ca.key -out ca.pem 2>/dev/null
    rm -f server.pem server.key
fi

if [ ! -s server.pem ] || [ ! -s server.key ]; then
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" \
        -keyout server.key -out server.csr 2>/dev/null
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
        -days 3650 -sha256 -extfile server.ext -out server.pem 2>/dev/null
    rm -f server.csr server.ext
fi

if [ ! -s update.key ]; then
    openssl genpkey -algorithm ed25519 -out update.key 2>/dev/null
fi

chmod 600 ca.key server.key update.key
# The raw public key is the last 32 bytes of its DER form.
openssl pkey -in update.key -pubout -outform DER 2>/dev/null | tail -c 32 | base64 -w0
echo
