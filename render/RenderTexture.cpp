/*
 * Loads a texture either as one whole image or level by level, and keeps its device texture, level
 * table and statistics in step. requestDetail clears finished jobs, then has levelStep add or drop
 * a level; startLoad runs a job for a new one, in the background or at once, and finishLoad puts
 * the job's results into the table and the device texture. The table lock guards what is shared
 * with the jobs, and startLoad lets go of it while it submits or runs one. Level 0 is the smallest
 * image, whereas device mip 0 is the largest, so the two count in opposite directions.
 */
#include "render/RenderTexture.h"

#include "platform/ErrorLog.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/TextureLoadJob.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_settings.h"
#include "render/rnd_statistics.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// Reported by finishLoad when a whole image file was read but gave no device texture.
constexpr int RND_ILLEGAL_TEXTURE_CODE = 10000;

// At least one entry is made, so levels[0] exists even for a count of 0. A failed allocation gives
// null instead of an exception, and callers test for it.
TextureLevel* new_levels(int count) {
    return new (std::nothrow) TextureLevel[count > 0 ? count : 1];
}

// Frees the record bytes and the table but no jobs, so cancelJobs must have emptied the job
// pointers before.
void free_levels(TextureLevel* levels, int count) {
    if (levels == nullptr) {
        return;
    }
    for (int n = 0; n < count; ++n) {
        sys_free(levels[n].bytes);
    }
    delete[] levels;
}

} // namespace

RenderTexture::RenderTexture(int textureKind, std::uint32_t textureFlags)
    : kind(textureKind), flags(textureFlags), table(std::make_shared<TextureTable>()) {
    paintMesh = CM_Init(RND_SECTION_FLAGS, RND_VF_QUAD, RND_INDEX_16);
    targetEntry.texture = this;
}

RenderTexture::~RenderTexture() {
    // Comes first, so that pending jobs are stopped or cut loose before the table and the device
    // texture they write to are freed.
    cancelJobs();
    targetEntry.unlink();
    // Reads the size and format of the device texture, so it has to run before the delete.
    countDevice(-1);
    delete device;
    device = nullptr;
    delete paintMesh;
    paintMesh = nullptr;
    drawn.release();
    second.release();
    free_levels(levels, levelCount);
    levels = nullptr;
}

// Called with 1 after a device texture is made and with -1 before it goes. The format picks the
// pair of counters, so it must be the same at both calls or the totals drift.
void RenderTexture::countDevice(int sign) {
    if (device == nullptr) {
        return;
    }
    const std::int64_t bytes = static_cast<std::int64_t>(device->byteSize()) * sign;
    if (device->format == RND_FORMAT_RENDER_TARGET) {
        rnd_count(rnd_statistics.renderTargets, sign);
        rnd_count(rnd_statistics.renderTargetBytes, bytes);
    } else {
        rnd_count(rnd_statistics.textures, sign);
        rnd_count(rnd_statistics.textureBytes, bytes);
    }
}

// loadedLevels is a count and includes a level still being loaded, so the result is 0 until the
// top level has arrived. Takes no lock itself; levelStep calls it with the table lock held.
float RenderTexture::topDetail() const {
    return levels != nullptr && loadedLevels > 0 && loadedLevels <= levelCount
               ? levels[loadedLevels - 1].detail
               : 0.0f;
}

float RenderTexture::reachedDetail() const {
    // A level on its way, or one that could not be loaded, shows nothing:
    // the detail is that of the highest level there.
    for (int n = loadedLevels - 1; levels != nullptr && n >= 0; --n) {
        // With three levels counted, the third still loading and the second at 0.5, the answer is
        // 0.5.
        if (n < levelCount && levels[n].detail > 0.0f) {
            return levels[n].detail;
        }
    }
    return 0.0f;
}

int RenderTexture::loadedLevelCount() {
    std::lock_guard<std::mutex> guard(table->lock);
    return loadedLevels;
}

float RenderTexture::nextLevelDetail() {
    std::lock_guard<std::mutex> guard(table->lock);
    if (kind == RND_TEXTURE_WHOLE || levels == nullptr || loadedLevels < 2 ||
        loadedLevels > levelCount) {
        return 0.0f;
    }
    // The top level is at loadedLevels - 1, so the one below it is at loadedLevels - 2.
    return levels[loadedLevels - 2].detail;
}

void RenderTexture::collectFinishedJobs() {
    std::lock_guard<std::mutex> guard(table->lock);
    for (int n = 0; levels != nullptr && n < levelCount; ++n) {
        // levelStep takes a job pointer on the top level to mean that the level is on its way, so
        // finished jobs must be cleared here before the next level can start.
        if (levels[n].job != nullptr && levels[n].job->done) {
            delete levels[n].job;
            levels[n].job = nullptr;
        }
    }
}

void RenderTexture::cancelJobs() {
    for (int n = 0; levels != nullptr && n < levelCount; ++n) {
        TextureLoadJob* job = nullptr;
        {
            // The lock is held only to look at the entry and is released before Job::cancel, since
            // a running job may need it to finish.
            std::lock_guard<std::mutex> guard(table->lock);
            job = levels[n].job;
            if (job == nullptr) {
                continue;
            }
            if (job->done) {
                delete job;
                levels[n].job = nullptr;
                continue;
            }
        }
        // Never waits: the frame may hold the texture semaphore that a
        // running job waits for. A running job is abandoned instead.
        int stopped = Job::cancel(job, false);
        std::lock_guard<std::mutex> guard(table->lock);
        // The job may have finished between the two locks, so done is read again. A stopped or
        // finished job is deleted here, and one that finished keeps its level.
        if (stopped != 0 || job->done) {
            bool loaded = job->done;
            delete job;
            if (!loaded) {
                // The level never came: it is asked for again later.
                requestedLevels = loadedLevels = n < loadedLevels ? n : loadedLevels;
            }
        } else {
            // The job is still running, so it is not deleted here; the flag marks it as abandoned
            // and the table forgets it. With three levels counted and level 2 cut off, both counts
            // fall to 2, which makes level 2 the next to be asked for.
            job->abandoned = true;
            requestedLevels = loadedLevels = n < loadedLevels ? n : loadedLevels;
        }
        levels[n].job = nullptr;
    }
}

// Must be entered with the table lock held and returns with it held, but releases it in between,
// so callers cannot rely on table values they read before the call.
void RenderTexture::startLoad(const char* fileName, int level, int background) {
    auto* job = new (std::nothrow) TextureLoadJob(this, level, fileName);
    if (job == nullptr) {
        return;
    }
    // A whole file is asked for as level -1 and uses entry 0.
    const int entry = level < 0 ? 0 : level;
    if (level > 0) {
        const TextureLevel& below = levels[level - 1];
        // Records lie one after another, so a level starts where the one below ends: offset 100
        // and size 520 give 620. Without a known record below, the offset is -1.
        levels[level].offset = below.offset >= 0 && below.size > 0 ? below.offset + below.size : -1;
        job->offset = levels[level].offset;
        // Only the job for level 0 reads the file header, so later jobs are given its values.
        job->fileLevels = fileLevels;
        job->fileWidth = fileWidth;
        job->fileHeight = fileHeight;
    }
    if (background != 0) {
        // The job is entered before the lock is released, so that collectFinishedJobs and
        // cancelJobs can find it however soon it finishes.
        levels[entry].job = job;
        table->lock.unlock();
        Job::submit(job);
    } else {
        table->lock.unlock();
        job->read();
        job->apply(false);
        // A job run at once never enters the table, so it is deleted here.
        delete job;
    }
    table->lock.lock();
}

bool RenderTexture::levelStep(const char* fileName, float detail, int background) {
    std::unique_lock<std::mutex> guard(table->lock);
    const float e = topDetail();
    const float f = levels != nullptr && loadedLevels > 1 && loadedLevels <= levelCount
                        ? levels[loadedLevels - 2].detail
                        : 0.0f;
    if (e != 0.0f && e >= detail) {
        // Less detail: the top level goes while the one below still gives
        // what is asked.
        if (detail < f && f != 0.0f) {
            --requestedLevels;
            --loadedLevels;
            if (device != nullptr) {
                device->setLod(levelCount - loadedLevels);
            }
        }
        return false;
    }
    if (levels != nullptr && loadedLevels > 0 && levels[loadedLevels - 1].job != nullptr) {
        return false; // the level is on its way
    }
    if (levels == nullptr) {
        // How many levels there are is known only once the file header is read, so the table
        // starts with one entry and finishLoad enlarges it.
        levels = new_levels(1);
        if (levels == nullptr) {
            return false;
        }
        levelCount = 1;
        levels[0].offset = RND_PTX_HEADER;
    }
    if (loadedLevels >= levelCount) {
        return false;
    }
    const int b = loadedLevels;
    // Both counts are raised before the load starts, because startLoad gives up the lock and a
    // load at once finishes inside that call.
    ++requestedLevels;
    ++loadedLevels;
    startLoad(fileName, b, background);
    return true;
}

float RenderTexture::requestDetail(const char* fileName, float detail, int background) {
    collectFinishedJobs();
    if (kind == RND_TEXTURE_WHOLE) {
        std::unique_lock<std::mutex> guard(table->lock);
        // A whole image is loaded once and detail is not looked at. Later calls just return the
        // entry's detail, which is 0 until the image is there and 1 afterwards.
        if (levels == nullptr) {
            levels = new_levels(1);
            if (levels == nullptr) {
                return 0.0f;
            }
            levelCount = 1;
            requestedLevels = loadedLevels = 1;
            startLoad(fileName, -1, background);
        }
        return levels[0].detail;
    }
    if (kind != RND_TEXTURE_LEVELS) {
        return 0.0f;
    }
    if (background != 0) {
        // One step per call, so repeated calls bring the texture up to the wanted detail level by
        // level.
        levelStep(fileName, detail, background);
    } else {
        // Everything at once: level after level until the detail is there.
        for (int n = 0; n <= 32 && levelStep(fileName, detail, 0); ++n) {
        }
    }
    std::lock_guard<std::mutex> guard(table->lock);
    return reachedDetail();
}

void RenderTexture::finishLoad(TextureLoadJob* job) {
    if (job->level < 0) {
        format = (flags & 1) != 0 ? RND_FORMAT_32_ALPHA : rnd_texture_format;
        if (job->whole != nullptr) {
            device = rnd_create_texture_from_file(job->whole, job->wholeSize, format);
            if (device != nullptr) {
                countDevice(1);
            } else {
                char text[300];
                sys_snprintf(text, static_cast<int>(sizeof(text)), "Illegal texture file: %s",
                             job->fileName);
                ErrorLog::report(RND_ILLEGAL_TEXTURE_CODE, text);
            }
        }
        sizeQueried = 1;
        if (device != nullptr && device->getRect(&rect[0], &rect[1], &rect[2], &rect[3]) != 0) {
            sizeValid = 1;
            width = rect[2];
            height = rect[3];
        }
        // A whole image has only two states: full detail, or none when no device texture could be
        // made.
        levels[0].detail = device != nullptr ? 1.0f : 0.0f;
        return;
    }
    const int b = job->level;
    if (b == 0) {
        if (!job->headerRead) {
            return;
        }
        fileLevels = job->fileLevels;
        fileWidth = job->fileWidth;
        fileHeight = job->fileHeight;
        int count = static_cast<int>(fileLevels);
        int dropped = 0;
        // "texture_size" caps the levels; below 1 it sets no cap.
        if (rnd_texture_size >= 1 && count > rnd_texture_size) {
            dropped = count - rnd_texture_size;
            count = rnd_texture_size;
        }
        // Each dropped level halves the size: a 1024 x 512 file with 10 levels and a cap of 8
        // drops two and becomes 256 x 128. A side that would shift down to 0 is held at 1.
        width = static_cast<int>(fileWidth >> dropped);
        height = static_cast<int>(fileHeight >> dropped);
        width = width > 0 ? width : 1;
        height = height > 0 ? height : 1;
        TextureLevel* grown = new_levels(count);
        if (grown == nullptr) {
            return;
        }
        // Entry 0 moves over with its bytes and job pointer, so the old array is deleted plainly;
        // free_levels would free the bytes that the new entry still uses.
        grown[0] = levels[0];
        delete[] levels;
        levels = grown;
        levelCount = count;
        levels[0].offset = RND_PTX_HEADER;
        format = (flags & 1) != 0 ? RND_FORMAT_32_ALPHA : rnd_texture_format;
        if (rnd_driver != nullptr) {
            device = rnd_driver->createTexture(width, height, levelCount, 0, format);
            countDevice(1);
        }
    }
    if (b >= levelCount) {
        return;
    }
    TextureLevel& entry = levels[b];
    if (job->record != nullptr) {
        // The level may have been loaded and dropped before, which leaves old bytes here. The
        // entry takes over the new record, and the job's pointer is cleared so that it has one
        // owner.
        sys_free(entry.bytes);
        entry.bytes = job->record;
        entry.size = job->recordSize;
        job->record = nullptr;
    }
    if (job->decoded && device != nullptr) {
        // With four levels, level 0 goes to mip 3 and gives detail 0.25, while level 3 goes to mip
        // 0 and gives 1.
        const int mip = levelCount - 1 - b;
        if (job->hasAlpha) {
            device->loadLevelA8R8G8B8(mip, job->pixels.get());
        } else {
            device->loadLevelX8R8G8B8(mip, job->pixels.get());
        }
        // Follows the upload, so the finer mip is not drawn before it has its pixels.
        device->setLod(mip);
        entry.detail = static_cast<float>(b + 1) / static_cast<float>(levelCount);
    }
}

int RenderTexture::querySize() {
    sizeQueried = 1;
    if (device != nullptr && device->getRect(&rect[0], &rect[1], &rect[2], &rect[3]) != 0) {
        sizeValid = 1;
    }
    return 1;
}

// The current device texture stays in place and the counters are not touched; the caller owns the
// new one and has to count it.
DeviceTexture* RenderTexture::remade(int formatIndex) {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (device == nullptr || rnd_driver == nullptr || device->getRect(&x, &y, &w, &h) == 0) {
        return nullptr;
    }
    DeviceTexture* made = rnd_driver->createTexture(w, h, device->levelCount(), 0, formatIndex);
    if (made != nullptr) {
        made->copyFrom(device);
    }
    return made;
}

RenderTexture* RenderTexture::clone() {
    // Runs before the lock is taken because it locks the same mutex, which one thread must not
    // lock twice. It also leaves no pending level to copy.
    cancelJobs();
    auto* copy = new (std::nothrow) RenderTexture(kind, flags);
    if (copy == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(table->lock);
    copy->width = width;
    copy->height = height;
    copy->requestedLevels = requestedLevels;
    copy->loadedLevels = loadedLevels;
    copy->drawn.assign(drawn);
    copy->second.assign(second);
    copy->sizeQueried = sizeQueried;
    copy->sizeValid = sizeValid;
    std::memcpy(copy->rect, rect, sizeof(rect));
    copy->fieldOfView = fieldOfView;
    copy->aspect = aspect;
    copy->format = format;
    copy->fileLevels = fileLevels;
    copy->fileWidth = fileWidth;
    copy->fileHeight = fileHeight;
    if (levels != nullptr) {
        copy->levels = new_levels(levelCount);
        if (copy->levels != nullptr) {
            copy->levelCount = levelCount;
            for (int n = 0; n < levelCount; ++n) {
                const TextureLevel& from = levels[n];
                TextureLevel& to = copy->levels[n];
                // Entries above the loaded count keep their defaults, and no job pointer is
                // copied, since a job works for the texture that started it.
                if (n >= loadedLevels) {
                    continue;
                }
                to.detail = from.detail;
                to.offset = from.offset;
                to.size = from.size;
                if (from.bytes != nullptr && from.size > 0) {
                    // The copy gets its own bytes because each texture frees its own table.
                    to.bytes = static_cast<std::uint8_t*>(sys_alloc(from.size));
                    if (to.bytes != nullptr) {
                        std::memcpy(to.bytes, from.bytes, static_cast<std::size_t>(from.size));
                    }
                }
            }
        }
    }
    if (device != nullptr) {
        copy->device = remade(device->format);
        // Does nothing when remade gave null, so a failed copy is not counted.
        copy->countDevice(1);
    }
    return copy;
}

void RenderTexture::copyFrom(RenderTexture* other) {
    if (other != nullptr && device != nullptr && other->device != nullptr) {
        device->copyFrom(other->device);
    }
}
