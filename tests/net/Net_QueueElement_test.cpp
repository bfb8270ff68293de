/*
 * Exercises the record of who still has to receive a message, and the local notices queued when
 * nodes come and go. acknowledge returns whether the element must be kept.
 */
#include "net/Net_QueueElement.h"

#include "net/Net_Node.h"
#include "net/net_log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Net_QueueElement, AcknowledgingRemovesUsersUntilNoneIsLeft) {
    Net_QueueElement element(Net_UserMask(0b110));
    EXPECT_TRUE(element.pendingFor(Net_UserMask::of(2)));
    EXPECT_FALSE(element.pendingFor(Net_UserMask::of(3)));
    EXPECT_TRUE(element.acknowledge(Net_UserMask::of(1)));
    // Removes user 2, the last one pending, so the element is finished.
    EXPECT_FALSE(element.acknowledge(Net_UserMask::all()));
    EXPECT_FALSE(element.pendingFor(Net_UserMask::all()));
}

TEST(Net_QueueElement, NoticesNeverTravelAndTheNewNodeNoticeHoldsItsNode) {
    LogCapture log(kNetLogChannel);
    Net_NodePtr child(new Net_Node);
    {
        Net_QENewNode notice(child.get());
        EXPECT_EQ(child->references(), 2);
        EXPECT_EQ(notice.node(), child.get());
        EXPECT_EQ(notice.typeId(), 3);
        EXPECT_FALSE(notice.pendingFor(Net_UserMask::all()));
        // Acknowledging must not discard a notice, although it is pending for nobody.
        EXPECT_TRUE(notice.acknowledge(Net_UserMask::all()));
    }
    EXPECT_EQ(child->references(), 1);
    Net_QEDeleteNode removed;
    EXPECT_EQ(removed.typeId(), 4);
    EXPECT_FALSE(removed.pendingFor(Net_UserMask::all()));
    EXPECT_EQ(log.take(), "");

    // A null node is logged but does not stop construction.
    Net_QENewNode without(nullptr);
    EXPECT_EQ(log.take(), "Hiba! A Net_QENewNode-nal nincs megadva node!\r\n");
}
