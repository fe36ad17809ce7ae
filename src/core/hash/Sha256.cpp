#include "hash/Sha256.h"

#include "shell/FileHelpers.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {

namespace {

// Large blocks keep the number of system calls small; 1 MiB stays within the caches.
constexpr std::size_t BlockBytes = std::size_t(1) << 20;

// Fetched once: looking the algorithm up for every file costs more than hashing a small one.
const EVP_MD* Sha256Algorithm()
{
    // Without OpenSSL's own clean-up at exit: a file still being hashed when the program ends
    // must not find the library torn down under it.
    static EVP_MD* const algorithm = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        return EVP_MD_fetch(nullptr, "SHA256", nullptr);
    }();
    return algorithm;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class OpenFile final {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    [[nodiscard]] int Fd() const { return fd_; }

private:
    int fd_;
};

FileDigest Failed(int error)
{
    FileDigest digest;
    digest.Error = error != 0 ? error : EIO;
    return digest;
}

// One context per thread, made ready for a new digest: a disc holds tens of thousands of small
// files, and making one anew for each costs more than hashing its bytes. Null when there is none.
EVP_MD_CTX* StartedContext()
{
    thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || Sha256Algorithm() == nullptr || EVP_DigestInit_ex(context.get(), Sha256Algorithm(), nullptr) != 1)
        return nullptr;
    return context.get();
}

// The digest with the context's value in it, as lower-case hexadecimal.
FileDigest Finished(EVP_MD_CTX* context, FileDigest digest)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> value {};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, value.data(), &length) != 1)
        return Failed(EIO);
    static constexpr std::array<char, 16> Digits
        = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    digest.Hex = QByteArray(static_cast<qsizetype>(length) * 2, Qt::Uninitialized);
    char* hex = digest.Hex.data();
    for (unsigned int i = 0; i < length; ++i) {
        *hex++ = Digits[value[i] >> 4];
        *hex++ = Digits[value[i] & 0xF];
    }
    return digest;
}

} // namespace

FileDigest HashFile(const QByteArray& path, const std::atomic<bool>* stop)
{
    // Not blocking: a pipe or a device among the files must not hold the hash up forever. A path
    // beyond the system's limit is opened folder by folder, as the walk reached it.
    const OpenFile file(OpenFileBytes(path));
    if (file.Fd() < 0)
        return Failed(errno);
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0)
        return Failed(errno);
    if (S_ISDIR(status.st_mode))
        return Failed(EISDIR);
    if (!S_ISREG(status.st_mode))
        return Failed(EINVAL);
    // Only a file of several blocks gains from the advice; a small one is read in one call.
    if (status.st_size > static_cast<off_t>(BlockBytes))
        ::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    EVP_MD_CTX* const context = StartedContext();
    if (context == nullptr)
        return Failed(ENOMEM);

    // One block per thread, for the same reason.
    thread_local const std::unique_ptr<std::array<unsigned char, BlockBytes>> block
        = std::make_unique<std::array<unsigned char, BlockBytes>>();
    FileDigest digest;
    for (;;) {
        const ssize_t got = ::read(file.Fd(), block->data(), BlockBytes);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failed(errno);
        }
        if (got == 0)
            break;
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return Failed(ECANCELED);
        EVP_DigestUpdate(context, block->data(), static_cast<std::size_t>(got));
        digest.Bytes += got;
        // A short read that reaches the size the file had when opened is its end: asking again
        // only to be told so would be one more system call per file. Files that state no size
        // (or grew) are read to the end as before.
        if (static_cast<std::size_t>(got) < BlockBytes && status.st_size > 0 && digest.Bytes == status.st_size)
            break;
    }
    return Finished(context, digest);
}

FileDigest DigestOf(QByteArrayView bytes)
{
    EVP_MD_CTX* const context = StartedContext();
    if (context == nullptr)
        return Failed(ENOMEM);
    EVP_DigestUpdate(context, bytes.data(), static_cast<std::size_t>(bytes.size()));
    FileDigest digest;
    digest.Bytes = bytes.size();
    return Finished(context, digest);
}

QString SystemErrorText(int error)
{
    const char* text = ::strerrordesc_np(error);
    return text != nullptr ? QString::fromLatin1(text) : QStringLiteral("Error ") + QString::number(error);
}

} // namespace telva
