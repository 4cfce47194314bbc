#include "platform/Prompt.h"

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace platform;

TEST(Prompt, WorkerThreadsAreForwardedOrRefused)
{
    ScriptedPrompt scripted;
    scripted.answers = {Answer::Yes, Answer::Yes};
    ScopedPrompt scope(scripted);
    // Without a forwarder a worker's question is refused with its cancelling answer.
    Answer fromWorker = Answer::Yes;
    std::thread([&] { fromWorker = MessageBox("from a worker", Icon::Question, Buttons::YesNo); }).join();
    EXPECT_EQ(fromWorker, Answer::No);
    EXPECT_TRUE(scripted.messages.empty());

    // With one, the call runs on the prompt's own thread while the worker waits.
    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> pending;
    bool done = false;
    SetPromptForwarder([&](const std::function<void()>& call) {
        std::unique_lock<std::mutex> l(lock);
        pending = call;
        wake.notify_all();
        wake.wait(l, [&] { return done; });
        done = false;
    });
    std::thread worker([&] { fromWorker = MessageBox("forwarded", Icon::Question, Buttons::YesNo); });
    {
        std::unique_lock<std::mutex> l(lock);
        wake.wait(l, [&] { return bool(pending); });
        const std::thread::id here = std::this_thread::get_id();
        pending();
        EXPECT_EQ(std::this_thread::get_id(), here);
        pending = nullptr;
        done = true;
        wake.notify_all();
    }
    worker.join();
    SetPromptForwarder(nullptr);
    EXPECT_EQ(fromWorker, Answer::Yes);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.messages[0].text, "forwarded");
    // The prompt's own thread calls it directly.
    EXPECT_EQ(MessageBox("direct", Icon::Question, Buttons::YesNo), Answer::Yes);
}
